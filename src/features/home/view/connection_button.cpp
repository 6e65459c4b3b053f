/*
 * Draws a round, animated connect button with a caption and reports its taps as a signal.
 * setState() is the way in: the look goes to the circle, the text and look to the label, and the
 * enabled flag drives the blur, the shrinking and the keyboard focus. The circle and the label
 * paint themselves and run their own colour transitions, which continue from the colour on screen
 * when a new state interrupts them. Carrying out a tap is left to whoever receives the signal.
 */
#include "features/home/view/connection_button.h"

#include "ui/modal_overlay.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QPainter>
#include <QRadialGradient>

namespace zelno {

namespace {

constexpr int kCircleSize = 180;
// Room around the circle for its glow: the shadow's spread and blur.
constexpr int kGlowSpread = 4;
constexpr int kGlowBlur = 40;
// 4 + 40 = 44 pixels on each side, so the circle's widget is a square of 180 + 88 = 268 pixels.
constexpr int kGlowMargin = kGlowSpread + kGlowBlur;
constexpr int kLabelGap = 16;
constexpr qreal kDisabledScale = 0.88;

const ConnectionButtonTheme kColours;

QColor lookColour(VpnState look) {
    switch (look) {
    case VpnState::connected:
        return kColours.connected;
    case VpnState::disconnected:
        return kColours.disconnected;
    case VpnState::connecting:
        break;
    }
    // Serves connecting and also any value outside the enumerators.
    return kColours.connecting;
}

QColor glowColour(VpnState look) {
    // No glow at all when disconnected; the other looks glow in their own colour at 40 percent.
    if (look == VpnState::disconnected)
        return Qt::transparent;
    QColor glow = lookColour(look);
    glow.setAlphaF(0.4);
    return glow;
}

QColor mixed(const QColor& from, const QColor& to, qreal progress) {
    // Alpha is mixed like the colours: from 0 to 0.4, a progress of 0.5 gives 0.2. Qt::transparent
    // is black without alpha, so a glow that fades in also brightens from black.
    const auto channel = [progress](float a, float b) { return a + (b - a) * progress; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// A colour that moves to each new target over `duration`.
class ColourTransition {
public:
    ColourTransition(QColor initial, int durationMs, QWidget* repainted)
        : m_from(initial)
        , m_to(initial) {
        m_progress.setDuration(durationMs);
        m_progress.setStartValue(0.0);
        m_progress.setEndValue(1.0);
        // The widget is the connection's context object, so the repaint call is dropped once the
        // widget is destroyed.
        QObject::connect(&m_progress, &QVariantAnimation::valueChanged, repainted,
                         [repainted] { repainted->update(); });
    }

    void moveTo(const QColor& target) {
        // Compares with the target, not with the colour on screen, so repeating a state during a
        // transition does not restart it.
        if (target == m_to)
            return;
        // Has to come before the new target and before stop(): current() mixes only while the
        // animation runs and otherwise answers m_to, which would make the colour jump.
        m_from = current();
        m_to = target;
        m_progress.stop();
        m_progress.start();
    }

    QColor current() const {
        // Covers the time before the first move too, when both ends are the initial colour.
        if (m_progress.state() != QAbstractAnimation::Running)
            return m_to;
        return mixed(m_from, m_to, m_progress.currentValue().toReal());
    }

private:
    QColor m_from;
    QColor m_to;
    QVariantAnimation m_progress;
};

// The circle: its glow, its face and the picture of the look, cross-faded when the look changes.
class ConnectCircle final : public QAbstractButton {
public:
    explicit ConnectCircle(QWidget* parent)
        : QAbstractButton(parent)
        , m_glow(Qt::transparent, 350, this) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_fade.setDuration(300);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void setLook(VpnState look) {
        // Comes before the early return because the glow starts out transparent: a first call with
        // the initial look, connecting, still fades the glow in although the picture stays the
        // same.
        m_glow.moveTo(glowColour(look));
        if (look == m_look)
            return;
        m_previousLook = m_look;
        m_look = look;
        m_fade.stop();
        m_fade.start();
    }

    void setScale(qreal scale) {
        m_scale = scale;
        update();
    }

    QSize sizeHint() const override { return {kCircleSize + 2 * kGlowMargin, kCircleSize + 2 * kGlowMargin}; }

    bool hitButton(const QPoint& position) const override {
        // Only the drawn circle takes clicks, not the glow or the corners of the square. The
        // radius is 90 at full size and 79.2 at a scale of 0.88.
        const QPointF offset = QPointF(position) - QRectF(rect()).center();
        const qreal radius = kCircleSize * m_scale / 2;
        return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the middle before scaling, so everything below is drawn around (0,
        // 0) and shrinks towards the centre.
        painter.translate(QRectF(rect()).center());
        painter.scale(m_scale, m_scale);
        const qreal radius = kCircleSize / 2.0;

        const QColor glow = m_glow.current();
        if (glow.alpha() > 0) {
            const qreal outer = radius + kGlowSpread + kGlowBlur;
            QRadialGradient halo(QPointF(0, 0), outer);
            QColor faded = glow;
            faded.setAlpha(0);
            halo.setColorAt(0, glow);
            // The glow keeps its full strength up to 94 of 134 pixels, about 0.70 of the way, and
            // then fades to nothing at the widget's edge. The face covers its middle.
            halo.setColorAt((radius + kGlowSpread) / outer, glow);
            halo.setColorAt(1, faded);
            painter.setPen(Qt::NoPen);
            painter.setBrush(halo);
            painter.drawEllipse(QPointF(0, 0), outer, outer);
        }

        paintFace(painter);
        const qreal fade = m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toReal() : 1.0;
        // The two opacities add up to 1: at a fade of 0.3 the old look is drawn at 0.7 and the new
        // one at 0.3. Outside a fade the old look is skipped.
        if (fade < 1.0)
            paintLook(painter, m_previousLook, 1.0 - fade);
        paintLook(painter, m_look, fade);

        // The theme's one focus ring, in the text colour: a ring in a state colour would read as that state.
        if (hasFocus() && property("focusVisible").toBool()) {
            painter.setOpacity(1.0);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::ButtonText), 2));
            // A radius of 96 lies within the 44 pixels kept for the glow, so the ring is not cut
            // off.
            painter.drawEllipse(QPointF(0, 0), radius + 6, radius + 6);
        }
    }

private:
    // The face is the same in every look, so only the ring and the glyph cross-fade. Painted always opaque, its
    // gradient is one entry of the painter's gradient cache, which keeps one per opacity a fade passes through.
    static void paintFace(QPainter& painter) {
        const qreal radius = kCircleSize / 2.0;
        // The light centre sits 30 pixels above the middle. The gradient's radius of 126 reaches
        // past the face's lower edge, which is 118 pixels from that centre.
        QRadialGradient face(QPointF(0, -radius / 3), radius * 1.4);
        face.setColorAt(0, kColours.faceLight);
        face.setColorAt(1, kColours.faceDark);
        painter.setOpacity(1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(face);
        painter.drawEllipse(QPointF(0, 0), radius - 2, radius - 2);
    }

    void paintLook(QPainter& painter, VpnState look, qreal opacity) {
        const qreal radius = kCircleSize / 2.0;
        const QColor colour = lookColour(look);
        painter.setOpacity(opacity);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 4));
        // A pen 4 wide on a radius of 88 covers 86 to 90 and so ends exactly at the circle's edge.
        painter.drawEllipse(QPointF(0, 0), radius - 2, radius - 2);
        const int glyph = kCircleSize / 2;
        painter.drawPixmap(QPointF(-glyph / 2.0, -glyph / 2.0),
                           Icons::pixmap(Icon::power, glyph, colour, painter.device()->devicePixelRatioF()));
        // Opacity belongs to the painter, so it is put back for whatever is drawn next.
        painter.setOpacity(1.0);
    }

    VpnState m_look = VpnState::connecting;
    VpnState m_previousLook = VpnState::connecting;
    ColourTransition m_glow;
    QVariantAnimation m_fade;
    qreal m_scale = 1.0;
};

// The text under the circle. Painted rather than a label, so screen readers hear it once, from the circle.
class ConnectLabel final : public QWidget {
public:
    explicit ConnectLabel(QWidget* parent)
        : QWidget(parent)
        , m_colour(lookColour(VpnState::connecting), 300, this) {
        // The label overlaps the lower glow margin of the circle's widget, so the mouse has to
        // pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont bold = font();
        bold.setPixelSize(22);
        bold.setWeight(QFont::DemiBold);
        setFont(bold);
    }

    void display(const QString& text, VpnState look) {
        m_text = text;
        m_colour.moveTo(lookColour(look));
        // Needed for a new text in an unchanged colour, where moveTo() returns without starting an
        // animation.
        update();
    }

    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(m_colour.current());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    ColourTransition m_colour;
};

} // namespace

ConnectionButton::ConnectionButton(QWidget* parent)
    : QWidget(parent) {
    auto* circle = new ConnectCircle(this);
    circle->setObjectName(QStringLiteral("connectButton"));
    m_circle = circle;
    m_blur = new QGraphicsBlurEffect(this);
    m_blur->setBlurRadius(1);
    // Disabled until setState() turns it on for a state that cannot be tapped.
    m_blur->setEnabled(false);
    m_circle->setGraphicsEffect(m_blur);
    m_label = new ConnectLabel(this);

    m_shrink.setDuration(200);
    m_shrink.setEasingCurve(QEasingCurve::InCubic);
    // setState() reads the end value as the resting scale, so it must be set before the first call
    // below.
    m_shrink.setStartValue(1.0);
    m_shrink.setEndValue(1.0);
    connect(&m_shrink, &QVariantAnimation::valueChanged, this,
            [circle](const QVariant& scale) { circle->setScale(scale.toReal()); });
    // Sends the tap of the latest state, so the receiver acts on what the button last offered.
    connect(m_circle, &QAbstractButton::clicked, this, [this] {
        if (m_state.enabled && m_state.tap != ConnectButtonTap::none)
            emit tapped(m_state.tap);
    });
    // Comes after the circle, the label, the blur and the animation are set up, because setState()
    // uses all of them.
    setState(m_state);
    place();
}

// Gives the circle the keyboard without interrupting the user: an overlay that holds the focus is
// told to hand it to the circle afterwards, and a line edit, including a subclass, keeps it.
void ConnectionButton::takeKeyboard() {
    QWidget* focused = QApplication::focusWidget();
    if (ModalOverlay* overlay = focused ? enclosingOverlay(focused) : nullptr) {
        overlay->returnFocusTo(m_circle);
        return;
    }
    if (focused && focused->inherits("QLineEdit"))
        return;
    m_circle->setFocus(Qt::OtherFocusReason);
}

void ConnectionButton::setState(const ConnectButtonState& state) {
    // Read before setEnabled() below, which would make the two equal.
    const bool enabledChanged = state.enabled != m_circle->isEnabled();
    m_state = state;
    // The constructor puts a ConnectCircle here and a ConnectLabel in m_label; this cast and the
    // one below depend on it.
    auto* circle = static_cast<ConnectCircle*>(m_circle);
    circle->setLook(state.look);
    // A disabled circle hands the keyboard on; it takes it back when the busy moment is over.
    if (!state.enabled && circle->hasFocus())
        m_focusWhenEnabled = true;
    // Stands between the two focus steps on purpose: disabling a widget takes its focus away, so
    // the check comes before, and a disabled widget cannot take focus, so takeKeyboard() comes
    // after.
    circle->setEnabled(state.enabled);
    if (state.enabled && m_focusWhenEnabled) {
        m_focusWhenEnabled = false;
        if (isVisible())
            takeKeyboard();
    }
    circle->setAccessibleName(state.label);
    static_cast<ConnectLabel*>(m_label)->display(state.label, state.look);
    m_blur->setEnabled(!state.enabled);
    if (enabledChanged) {
        // Starts from the scale on screen. A button enabled again while it has shrunk to 0.94
        // grows from there to 1.0 instead of jumping to 0.88 first.
        const qreal current = m_shrink.state() == QAbstractAnimation::Running ? m_shrink.currentValue().toReal()
                                                                              : m_shrink.endValue().toReal();
        m_shrink.stop();
        m_shrink.setStartValue(current);
        m_shrink.setEndValue(state.enabled ? 1.0 : kDisabledScale);
        m_shrink.start();
    }
    // The label's height hint may have changed with the state, so the children are placed again.
    place();
}

QSize ConnectionButton::sizeHint() const {
    const QSize circle = m_circle->sizeHint();
    const int labelHeight = m_label->sizeHint().height();
    // The caption shares the lower glow margin: 268 - 44 is the circle's lower edge at 224, and
    // the gap of 16 puts the text at 240.
    return {std::max(circle.width(), m_label->sizeHint().width()),
            circle.height() - kGlowMargin + kLabelGap + labelHeight};
}

void ConnectionButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ConnectionButton::place() {
    const QSize circle = m_circle->sizeHint();
    // Below a width of 268 the left edge turns negative, which trims the glow on both sides but
    // keeps the circle centred.
    m_circle->setGeometry((width() - circle.width()) / 2, 0, circle.width(), circle.height());
    const int labelTop = circle.height() - kGlowMargin + kLabelGap;
    m_label->setGeometry(0, labelTop, width(), m_label->sizeHint().height());
    // Keeps the caption above the circle's widget, whose glow reaches into the same area.
    m_label->raise();
}

} // namespace zelno

#include "moc_connection_button.cpp"
