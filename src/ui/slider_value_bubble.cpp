/*
 * Draws a small bubble with a text above a slider's handle while the slider is held down or has
 * the focus. The bubble is a child of the slider's window, not of the slider, so it can extend
 * past the slider's edges. The slider's signals and filtered events, as well as setText(), lead to
 * follow(), which decides afresh whether to show the bubble and where. Until a text is set it
 * stays hidden.
 */
#include "ui/slider_value_bubble.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace zelno {

namespace {

constexpr int kPointer = 6;
constexpr int kGap = 2;

// Asks the style for the handle's rectangle in slider coordinates. The option is filled by hand
// because QSlider's initStyleOption() is protected.
QRect handleOf(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_None;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    // A right-to-left horizontal slider that is not inverted gives false != true, so its minimum
    // lies at the right. A vertical one has its minimum at the bottom unless inverted.
    option.upsideDown = slider.orientation() == Qt::Horizontal
                            ? slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft)
                            : !slider.invertedAppearance();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

} // namespace

SliderValueBubble* SliderValueBubble::attach(QSlider* slider) {
    return new SliderValueBubble(slider);
}

SliderValueBubble::SliderValueBubble(QSlider* slider)
    : QWidget(slider->window())
    , m_slider(slider) {
    setObjectName(slider->objectName() + QStringLiteral("Bubble"));
    // The bubble overlaps its neighbours, so clicks must pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    slider->installEventFilter(this);
    connect(slider, &QSlider::sliderPressed, this, &SliderValueBubble::follow);
    connect(slider, &QSlider::sliderReleased, this, &SliderValueBubble::follow);
    connect(slider, &QSlider::sliderMoved, this, &SliderValueBubble::follow);
    connect(slider, &QSlider::valueChanged, this, &SliderValueBubble::follow);
    // The window owns the bubble, so without this link it would outlive its slider.
    connect(slider, &QObject::destroyed, this, &QObject::deleteLater);
}

void SliderValueBubble::setText(const QString& text) {
    m_text = text;
    resize(sizeHint());
    follow();
    update();
}

// A text 30 wide gives 46; one 10 wide would give 26 and is raised to 28. The height includes the
// pointer.
QSize SliderValueBubble::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {std::max(metrics.horizontalAdvance(m_text) + 16, 28), metrics.height() + 8 + kPointer};
}

void SliderValueBubble::follow() {
    QSlider* slider = qobject_cast<QSlider*>(m_slider.data());
    // A window that the slider moved to takes the bubble with it.
    if (slider && parentWidget() != slider->window()) {
        setParent(slider->window());
        hide();
    }
    const bool shown = slider && slider->isVisible() && slider->isEnabled() && !m_text.isEmpty() &&
                       (slider->isSliderDown() || slider->hasFocus());
    if (!shown) {
        hide();
        return;
    }
    const QRect handle = handleOf(*slider);
    // Mapped to the window, the bubble's parent. For a handle top at (200, 100) and a bubble of 46
    // by 30, the bubble moves to (177, 68) and ends 2 pixels above the handle.
    const QPoint top = slider->mapTo(parentWidget(), QPoint(handle.center().x(), handle.top()));
    resize(sizeHint());
    move(top.x() - width() / 2, top.y() - height() - kGap);
    raise();
    show();
}

bool SliderValueBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_slider) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::EnabledChange:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The slider still gets each event, since the bubble only watches.
    return QWidget::eventFilter(watched, event);
}

void SliderValueBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, 0, width(), height() - kPointer);
    QPainterPath shape;
    shape.addRoundedRect(body, body.height() / 2, body.height() / 2);
    QPainterPath pointer;
    // The pointer starts one pixel inside the body so that the two shapes overlap and unite into
    // one outline, filled in one go without a seam.
    pointer.moveTo(width() / 2.0 - kPointer, body.bottom() - 1);
    pointer.lineTo(width() / 2.0, height());
    pointer.lineTo(width() / 2.0 + kPointer, body.bottom() - 1);
    pointer.closeSubpath();
    painter.fillPath(shape.united(pointer), palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(body, Qt::AlignCenter, m_text);
}

} // namespace zelno

#include "moc_slider_value_bubble.cpp"
