#include "ui/page_body_states.h"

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
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(120, 4);
    loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
    addWidget(m_loading);
    m_message = new QLabel(this);
    m_message->setObjectName(name + QStringLiteral("Message"));
    m_message->setProperty("role", QStringLiteral("body"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    addWidget(m_message);
    addWidget(m_content);
}

void PageBodyStates::showLoading() {
    setCurrentWidget(m_loading);
}

void PageBodyStates::showMessage(const QString& text) {
    m_message->setText(text);
    setCurrentWidget(m_message);
}

void PageBodyStates::showContent() {
    setCurrentWidget(m_content);
}

} // namespace zelno
