/*
 * Draws a dimmed backdrop, a row per entry and the main button over one area, all steered by a
 * single number, m_progress. setOpen() flips m_open and aims the animation; its values go to
 * show(), which stores the number, updates shade, opacity and input, then has place() and
 * paintButtonIcon() derive geometry and icon from it. m_open changes at once while m_progress
 * follows, so input obeys the first and looks obey the second. The event filter re-places
 * everything when the area changes, turns label clicks into button clicks and handles Escape.
 */
#include "features/route_rules/view/expandable_fab.h"

#include "ui/floating_action_button.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace zelno {

namespace {

// The time for a full run from closed to open; setOpen() shortens it when the run starts part of
// the way.
constexpr int kDurationMs = 250;
// In radians: 0.75 of a half turn. paintButtonIcon() converts it to degrees for the painter.
constexpr qreal kTurn = 0.75 * 3.14159;
// Distances for place(), measured from the area's bottom edge to an entry's bottom edge, with one
// step more for each further entry.
constexpr int kFirstItemBottom = 84;
constexpr int kItemStep = 52;
constexpr int kItemEnd = 20;
constexpr int kSlide = 20;
constexpr int kIconSize = 24;

// The page behind the open entries, dimmed; a press on it closes them.
class Backdrop final : public QWidget {
public:
    Backdrop(QWidget* parent, std::function<void()> pressed)
        : QWidget(parent)
        , m_pressed(std::move(pressed)) {}

    void setShade(qreal shade) {
        m_shade = shade;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor shade = palette().color(QPalette::Shadow);
        shade.setAlphaF(float(std::clamp(m_shade, 0.0, 1.0)));
        QPainter(this).fillRect(rect(), shade);
    }
    // Accepting the press keeps it from travelling on to the page underneath.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        m_pressed();
    }

private:
    std::function<void()> m_pressed;
    qreal m_shade = 0;
};

} // namespace

// The widgets are children of `area`, so they are freed with it, as is this object. m_items is
// filled in the order of m_entries and neither changes afterwards, which keeps the index captured
// by each click handler valid.
ExpandableFab::ExpandableFab(QWidget* area, const QString& objectName, std::vector<FabMenuItem> items)
    : QObject(area)
    , m_area(area)
    , m_entries(std::move(items))
    , m_animation(new QVariantAnimation(this)) {
    m_backdrop = new Backdrop(area, [this] { setOpen(false); });
    m_backdrop->setObjectName(objectName + QStringLiteral("Backdrop"));
    m_backdrop->hide();
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        auto* item = new QWidget(area);
        item->setObjectName(m_entries[index].name + QStringLiteral("Item"));
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* label = new QLabel(item);
        label->setProperty("role", QStringLiteral("fabLabel"));
        label->setTextFormat(Qt::PlainText);
        // The label is part of the entry: a click on it acts as one on the button.
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        auto* button = new QPushButton(item);
        button->setObjectName(m_entries[index].name);
        button->setProperty("role", QStringLiteral("fabItem"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(48, 40);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setIcon(Icons::icon(m_entries[index].icon, button, QPalette::ButtonText));
        button->installEventFilter(this);
        row->addWidget(label);
        row->addWidget(button);
        // Each row has its own effect because show() fades the rows separately; show() also casts
        // it back to this type without a check.
        item->setGraphicsEffect(new QGraphicsOpacityEffect(item));
        item->hide();
        connect(button, &QPushButton::clicked, this, [this, index] {
            setOpen(false);
            m_entries[index].action();
        });
        m_items.push_back(item);
    }
    m_button = new FloatingActionButton(objectName, area);
    m_button->setFixedSize(56, 56);
    m_button->setIconSize(QSize(kIconSize, kIconSize));
    m_button->installEventFilter(this);
    connect(m_button, &QPushButton::clicked, this, [this] { setOpen(!m_open); });
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { show(value.toReal()); });
    area->installEventFilter(this);
    // A stack raises the page it turns to, which would cover the button and its entries.
    if (auto* stack = qobject_cast<QStackedWidget*>(area))
        connect(stack, &QStackedWidget::currentChanged, this, &ExpandableFab::place);
    // The icon is otherwise painted from show(), which has not run yet, so the first one is drawn
    // here.
    paintButtonIcon();
}

// at() throws on an index out of range; a negative one converts to a huge unsigned number and
// throws too.
QWidget* ExpandableFab::itemAt(int index) const {
    return m_items.at(std::size_t(index));
}

QPushButton* ExpandableFab::itemButton(int index) const {
    return itemAt(index)->findChild<QPushButton*>();
}

QLabel* ExpandableFab::itemLabel(int index) const {
    return itemAt(index)->findChild<QLabel*>();
}

// Labels match entries by position: surplus labels are ignored, and entries without one keep their
// text. The button shows an icon alone, so the label also becomes its accessible name.
void ExpandableFab::setLabels(const QStringList& labels) {
    for (std::size_t index = 0; index < m_items.size() && index < std::size_t(labels.size()); ++index) {
        itemLabel(int(index))->setText(labels[qsizetype(index)]);
        itemButton(int(index))->setAccessibleName(labels[qsizetype(index)]);
        m_items[index]->adjustSize();
    }
    // The rows are aligned by their far edge, so a new text width moves their x.
    place();
}

// Reversible at any moment: the run starts from the current m_progress, and its time shrinks with
// the distance left. Closing at progress 0.4 takes 250 * 0.4 = 100 ms.
void ExpandableFab::setOpen(bool open) {
    if (open == m_open)
        return;
    // Set before any call of show(), which reads it to decide whether the entries take input.
    m_open = open;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(open ? 1.0 : 0.0);
    m_animation->setDuration(int(std::lround(kDurationMs * std::abs((open ? 1.0 : 0.0) - m_progress))));
    // Happens when progress already stands at the target, for example when closed again before the
    // first frame. show() still has to run so that the entries' input state follows m_open.
    if (m_animation->duration() == 0) {
        show(open ? 1.0 : 0.0);
        return;
    }
    m_animation->start();
}

// Each entry uses a window 0.6 long, shifted by 0.1 per entry beyond it. With two entries at
// progress 0.4, the far one is at 0.4 / 0.6 = 0.67, eased to about 0.96, and the near one at 0.3 /
// 0.6 = 0.5, eased to 0.875. All windows end by progress 1 for up to five entries.
qreal ExpandableFab::itemProgress(qreal progress, int index, int count) {
    const qreal start = (count - index - 1) * 0.1;
    const qreal part = std::clamp((progress - start) / 0.6, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(part);
}

void ExpandableFab::show(qreal progress) {
    // Stored first, since place() and paintButtonIcon() below read the member.
    m_progress = progress;
    static_cast<Backdrop*>(m_backdrop)->setShade(progress * 0.5);
    // While closing, the backdrop stays up until progress reaches 0 and still takes presses;
    // setOpen(false) then returns early.
    m_backdrop->setVisible(progress > 0);
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        const qreal shown = itemProgress(progress, int(index), int(m_items.size()));
        QWidget* item = m_items[index];
        static_cast<QGraphicsOpacityEffect*>(item->graphicsEffect())->setOpacity(shown);
        item->setVisible(progress > 0);
        // An entry on its way out fades but can no longer be pressed or reached with Tab.
        item->setAttribute(Qt::WA_TransparentForMouseEvents, !m_open);
        itemButton(int(index))->setFocusPolicy(m_open ? Qt::StrongFocus : Qt::NoFocus);
    }
    place();
    paintButtonIcon();
}

void ExpandableFab::place() {
    m_backdrop->setGeometry(m_area->rect());
    const bool rightToLeft = m_area->layoutDirection() == Qt::RightToLeft;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        QWidget* item = m_items[index];
        const QSize size = item->sizeHint();
        // Derived from m_progress, so a resize in the middle of the animation keeps the entries in
        // step.
        const qreal shown = itemProgress(m_progress, int(index), int(m_items.size()));
        // In an area 600 high, the second entry ends with its bottom at 600 - 84 - 52 = 464 and
        // starts 20 lower, at 484.
        const int bottom = m_area->height() - kFirstItemBottom - kItemStep * int(index) + int(kSlide * (1 - shown));
        const int x = rightToLeft ? kItemEnd : m_area->width() - kItemEnd - size.width();
        item->setGeometry(x, bottom - size.height(), size.width(), size.height());
    }
    // Backdrop first, entries after it, so the entries lie above the dimming.
    m_backdrop->raise();
    for (QWidget* item : m_items)
        item->raise();
    m_button->place();
}

void ExpandableFab::paintButtonIcon() {
    const qreal ratio = m_button->devicePixelRatioF();
    const QPixmap add =
        Icons::pixmap(Icon::add, kIconSize, m_button->palette().color(QPalette::HighlightedText), ratio);
    // Same pixel size and ratio as the source, so the painter works in logical units and the
    // centre is at kIconSize / 2.
    QPixmap turned(add.size());
    turned.setDevicePixelRatio(ratio);
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre and back makes the icon spin in place instead of around its
    // top left corner.
    painter.translate(kIconSize / 2.0, kIconSize / 2.0);
    painter.rotate(m_progress * kTurn * 180 / 3.14159);
    painter.translate(-kIconSize / 2.0, -kIconSize / 2.0);
    painter.drawPixmap(0, 0, add);
    // The painter must let go of the pixmap before it is handed to the icon.
    painter.end();
    m_button->setIcon(QIcon(turned));
}

bool ExpandableFab::eventFilter(QObject* watched, QEvent* event) {
    if (const auto* label = qobject_cast<QLabel*>(watched);
        label && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A release outside the label does nothing, so a press can be cancelled by dragging off
        // it, as on a button.
        if (event->type() == QEvent::MouseButtonRelease && label->rect().contains(mouse->position().toPoint()))
            label->parentWidget()->findChild<QPushButton*>()->click();
        return true;
    }
    // Not consumed: the area still handles its own resize.
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    if (watched == m_button && event->type() == QEvent::PaletteChange)
        paintButtonIcon();
    // Reaches here when the main button or an entry's button has the focus. Focus returns to the
    // main button because the entries are about to stop accepting it. When closed, Escape passes
    // on.
    if (event->type() == QEvent::KeyPress && watched != m_area && m_open &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setOpen(false);
        m_button->setFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelno

#include "moc_expandable_fab.cpp"
