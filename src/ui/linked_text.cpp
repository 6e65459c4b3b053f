#include "ui/linked_text.h"

#include "ui/link_anchor.h"
#include "ui/theme/contrast.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/theme_spec.h"

#include <QPainter>
#include <algorithm>

namespace zelno {

LinkedText::LinkedText(const QStringList& keys, Look look, QWidget* parent)
    : QLabel(parent)
    , m_look(look) {
    setProperty("role", QStringLiteral("body"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    // The anchors are made after the label, so they take its place in the order of the focus.
    for (const QString& key : keys) {
        auto* anchor = new LinkAnchor(key, this);
        connect(anchor, &LinkAnchor::focusChanged, this, &LinkedText::render);
        connect(anchor, &LinkAnchor::activated, this, &QLabel::linkActivated);
        m_anchors.push_back(anchor);
    }
    // The linked words show the clicking hand; the rest of the text keeps the arrow.
    connect(this, &QLabel::linkHovered, this,
            [this](const QString& link) { setCursor(link.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor); });
}

void LinkedText::setComposition(Composition composition) {
    m_composition = std::move(composition);
    render();
}

LinkAnchor* LinkedText::anchor(const QString& key) const {
    const auto found =
        std::ranges::find_if(m_anchors, [&key](const LinkAnchor* anchor) { return anchor->key() == key; });
    return found == m_anchors.end() ? nullptr : *found;
}

void LinkedText::render() {
    if (!m_composition)
        return;
    const LinkBuilder link = [this](const QString& key) -> SpanBuilder {
        const LinkAnchor* held = anchor(key);
        const bool focused = held && held->hasFocus();
        // The link colours are bright: on a light page they are darkened until they read.
        const QColor colour = readableOn(focused ? FixedColours::focusedLink : FixedColours::link,
                                         palette().color(backgroundRole()), textContrast);
        const QString style = QStringLiteral("color: %1; text-decoration: %2; font-weight: %3;")
                                  .arg(colour.name(QColor::HexRgb).toUpper(),
                                       m_look.underlined ? QStringLiteral("underline") : QStringLiteral("none"),
                                       m_look.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
        return [this, key, style](const QString& label) {
            // The span's text is its markup; a tap on it opens the link.
            return TextSpan{QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>").arg(key, style, label.toHtmlEscaped()),
                            [this, key] { emit linkActivated(key); },
                            {}};
        };
    };
    QString html;
    for (const TextSpan& piece : m_composition(link).children)
        html += piece.onTap ? piece.text : piece.text.toHtmlEscaped();
    setText(html);
    const LinkBuilder plain = [](const QString&) -> SpanBuilder {
        return [](const QString& label) { return TextSpan{label, {}, {}}; };
    };
    setAccessibleName(m_composition(plain).plainText());
}

void LinkedText::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // The anchors have no room of their own: the text around the focused link carries the ring.
    if (std::ranges::any_of(m_anchors, [](const LinkAnchor* held) { return showsFocusRing(held); })) {
        QPainter painter(this);
        paintFocusRing(painter, rect(), 8, palette().color(QPalette::WindowText));
    }
}

} // namespace zelno

#include "moc_linked_text.cpp"
