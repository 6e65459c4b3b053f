/*
 * Builds a clickable row out of child labels in a layout, with the button itself as the surface
 * that takes clicks and keys. The setters fill the labels and keep the accessible name and
 * description in step, since the button's own text is not used. The icon is a ready pixmap that
 * paintIcon() renders on construction and again when the icon or its colour is set.
 */
#include "ui/list_tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int leadingSize = 24;

QLabel* textLabel(const QString& role, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("role", role);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Without this the label could take the mouse from the tile; clicks and hovering now reach the
    // button beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ListTile::ListTile(Icon icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon) {
    setProperty("role", QStringLiteral("tile"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 8, 16, 8);
    m_row->setSpacing(16);
    m_leading = new QLabel(this);
    m_leading->setFixedSize(leadingSize, leadingSize);
    m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(m_leading, 0, Qt::AlignVCenter);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_title = textLabel(QStringLiteral("tileTitle"), this);
    m_subtitle = textLabel(QStringLiteral("secondary"), this);
    // Hidden until it has text, so that it takes no room and sizeHint() uses the lower minimum.
    m_subtitle->hide();
    m_texts->addWidget(m_title);
    m_texts->addWidget(m_subtitle);
    m_row->addLayout(m_texts, 1);
    paintIcon();
}

void ListTile::setLeadingIcon(Icon icon) {
    m_icon = icon;
    paintIcon();
}

void ListTile::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void ListTile::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

// Each call adds one more widget at the end and leaves earlier ones in the row. The widget keeps
// its mouse events, so a control placed here can be used by itself.
void ListTile::setTrailing(QWidget* trailing) {
    trailing->setParent(this);
    m_row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void ListTile::setTitleWidget(QWidget* widget) {
    widget->setParent(this);
    widget->setProperty("role", QStringLiteral("tileTitle"));
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->hide();
    // Index 0 puts the widget above the subtitle, beside the title label, which is hidden but not
    // removed.
    m_texts->insertWidget(0, widget);
}

QString ListTile::title() const {
    return m_title->text();
}

QString ListTile::subtitle() const {
    return m_subtitle->text();
}

void ListTile::setIconColor(const QColor& colour) {
    m_iconColor = colour;
    paintIcon();
}

QSize ListTile::sizeHint() const {
    const QSize hint = QAbstractButton::sizeHint().expandedTo(layout()->sizeHint());
    // A tile is at least 72 high with a subtitle and 56 without, so a hint of 60 becomes 72 or
    // stays 60. isVisibleTo() gives the right answer even before the tile itself is on screen.
    return {hint.width(), std::max(hint.height(), m_subtitle->isVisibleTo(this) ? 72 : 56)};
}

void ListTile::hideLeading() {
    m_leading->hide();
}

void ListTile::paintIcon() {
    // m_iconColor is invalid until setIconColor() is called, and the palette's text colour stands
    // in until then.
    const QColor colour = m_iconColor.isValid() ? m_iconColor : palette().color(QPalette::WindowText);
    m_leading->setPixmap(Icons::pixmap(m_icon, leadingSize, colour, devicePixelRatioF()));
}

// QAbstractButton leaves paintEvent() pure virtual, so an override has to exist even with nothing
// to draw.
void ListTile::paintEvent(QPaintEvent*) {
    // The styled background (hover, focus) is drawn before this; the children draw the rest.
}

void ListTile::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Only the first press of a held key clicks. Repeats, presses with other modifiers and the
    // remaining keys go to the base class, which handles Space.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace zelno

#include "moc_list_tile.cpp"
