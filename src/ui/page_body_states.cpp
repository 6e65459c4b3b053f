/*
 * Builds four pages once, for loading, a message, an error and the content, and switches between
 * them. Each show method fills in its page's texts, if it has any, before making it current, so a
 * page never appears with the previous text. Nothing is rebuilt on a switch, and the widgets
 * handed out by the accessors stay the same.
 */
#include "ui/page_body_states.h"

#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelno {

PageBodyStates::PageBodyStates(const QString& name, QWidget* content, QWidget* parent)
    : QStackedWidget(parent)
    , m_content(content) {
    m_loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* indicator = new QProgressBar(m_loading);
    indicator->setObjectName(name + QStringLiteral("Loading"));
    // An empty range makes the bar a busy indicator with no percentage.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(120, 4);
    loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
    // The first page added to a stack becomes the current one, so the body shows loading until a
    // show method is called.
    addWidget(m_loading);
    m_message = new QLabel(this);
    m_message->setObjectName(name + QStringLiteral("Message"));
    m_message->setProperty("role", QStringLiteral("body"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Without this QLabel would guess the format, and a text containing tags could be rendered as
    // markup.
    m_message->setTextFormat(Qt::PlainText);
    addWidget(m_message);

    m_error = new QWidget(this);
    m_error->setObjectName(name + QStringLiteral("Error"));
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(24, 0, 24, 0);
    errorColumn->setSpacing(8);
    // This stretch and the equal one after the texts keep the group centred vertically.
    errorColumn->addStretch(1);
    auto* icon = new QLabel(m_error);
    icon->setObjectName(name + QStringLiteral("ErrorIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(Icon::error, 48, FixedColours::error, devicePixelRatioF()));
    errorColumn->addWidget(icon);
    m_errorHeadline = new QLabel(m_error);
    m_errorHeadline->setObjectName(name + QStringLiteral("ErrorHeadline"));
    m_errorHeadline->setProperty("role", QStringLiteral("title"));
    m_errorDetails = new QLabel(m_error);
    m_errorDetails->setObjectName(name + QStringLiteral("ErrorDetails"));
    m_errorDetails->setProperty("role", QStringLiteral("secondary"));
    for (QLabel* text : {m_errorHeadline, m_errorDetails}) {
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        errorColumn->addWidget(text);
    }
    errorColumn->addStretch(1);
    addWidget(m_error);
    // Adding the content reparents it, so the stack owns it from here on.
    addWidget(m_content);
}

void PageBodyStates::showLoading() {
    setCurrentWidget(m_loading);
}

void PageBodyStates::showMessage(const QString& text) {
    m_message->setText(text);
    setCurrentWidget(m_message);
}

void PageBodyStates::showError(const QString& headline, const QString& details) {
    m_errorHeadline->setText(headline);
    m_errorDetails->setText(details);
    // A hidden label leaves the layout, so an empty text adds neither a line nor spacing under the
    // headline.
    m_errorDetails->setVisible(!details.isEmpty());
    setCurrentWidget(m_error);
}

void PageBodyStates::showContent() {
    setCurrentWidget(m_content);
}

} // namespace zelno

#include "moc_page_body_states.cpp"
