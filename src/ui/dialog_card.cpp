/*
 * Lays out a dialog as a column of title, content and button row, and works out its height for a
 * given width by itself. The constructor puts the button row in last and setContent() inserts
 * above it, so content and buttons can be added in either order. Return or Enter that reaches the
 * card is handed to the default button. The size hints count scrollable content at its full
 * height, so the card asks for room to show all of it.
 */
#include "ui/dialog_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace zelno {

DialogCard::DialogCard(const std::optional<QString>& title, int minimumWidth, int maximumWidth) {
    setObjectName(QStringLiteral("dialogCard"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 16);
    m_layout->setSpacing(16);
    if (title) {
        m_title = new QLabel(*title, this);
        m_title->setObjectName(QStringLiteral("dialogTitle"));
        m_title->setProperty("role", QStringLiteral("headline"));
        m_title->setWordWrap(true);
        m_title->setTextFormat(Qt::PlainText);
        m_layout->addWidget(m_title);
    }
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    // The stretch comes before the buttons and takes the spare width, which pushes them to the
    // trailing end.
    m_buttons->addStretch(1);
    m_layout->addLayout(m_buttons);
}

void DialogCard::setContent(QWidget* content, bool scrollable) {
    m_content = content;
    // The button row is the last item, so its index is where the content goes: 1 with a title, 0
    // without.
    const int index = m_layout->count() - 1;
    if (!scrollable) {
        m_layout->insertWidget(index, content, 1);
        return;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    // Controls in the content are the stops of the keyboard, and Tab scrolls to them; only a plain text needs the
    // scroll area as a stop of its own, for the arrows to scroll it.
    const QList<QWidget*> inside = content->findChildren<QWidget*>();
    // This is decided once, from the descendants the content has now; controls added to it later
    // do not change the policy.
    if (std::ranges::any_of(inside, [](const QWidget* child) { return child->focusPolicy() & Qt::TabFocus; }))
        m_scroll->setFocusPolicy(Qt::NoFocus);
    m_layout->insertWidget(index, m_scroll, 1);
}

QPushButton* DialogCard::addButton(const QString& text, bool emphasised) {
    auto* button = new QPushButton(text, this);
    button->setAccessibleName(text);
    // Outside a QDialog a button takes Return only when it is an auto-default one.
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    if (emphasised)
        button->setProperty("variant", QStringLiteral("filled"));
    m_buttons->addWidget(button);
    return button;
}

void DialogCard::setDefaultButton(QPushButton* button) {
    m_default = button;
    // The overlay opens a dialog with its default button focused.
    button->setDefault(true);
}

void DialogCard::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A field's Return accepts only what the field would take.
    const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
    const bool acceptable = !field || field->hasAcceptableInput();
    // The keypad's Enter carries the keypad modifier, so that one is masked out. With Shift, Ctrl
    // or Alt held, or with no enabled default button, the key goes on to QFrame.
    if (enter && acceptable && m_default && m_default->isEnabled() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_default->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Sums the margins, the item heights and the spacing between items. At a width of 400 the items
// get 352; heights of 30, 100 and 40 then give 40 + 170 + 2 * 16 = 242.
int DialogCard::heightForWidth(int width) const {
    int height = m_layout->contentsMargins().top() + m_layout->contentsMargins().bottom();
    const int inner = width - m_layout->contentsMargins().left() - m_layout->contentsMargins().right();
    int items = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem* item = m_layout->itemAt(i);
        int itemHeight = item->hasHeightForWidth() ? item->heightForWidth(inner) : item->sizeHint().height();
        // The content is measured in place of the scroll area, whose own hint does not tell how
        // high the content is at this width.
        if (m_scroll && item->widget() == m_scroll && m_content)
            itemHeight =
                m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
        // An item without height, such as a button row with no buttons, adds no spacing either.
        if (itemHeight > 0) {
            height += itemHeight;
            ++items;
        }
    }
    return height + std::max(0, items - 1) * m_layout->spacing();
}

QSize DialogCard::sizeHint() const {
    // The width is settled first, within the card's limits, because wrapped text has a definite
    // height only for a given width.
    const int width = std::clamp(QFrame::sizeHint().width(), minimumWidth(), maximumWidth());
    return {width, heightForWidth(width)};
}

} // namespace zelno

#include "moc_dialog_card.cpp"
