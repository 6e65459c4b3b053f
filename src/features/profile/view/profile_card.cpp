/*
 * Measures and paints a profile card in two looks, the home tile and the list's row, from one
 * plain ProfileCard value. ProfileCard::of fills in what comes from the profile; the font,
 * palette, direction, hover, focus and action fields are left to the caller. ProfileCardLayout::of
 * turns the card and a rectangle into boxes, and paintProfileCard computes that layout again
 * before it draws. Both take their fonts and the home card's text flags from the same helpers, so
 * measured and drawn sizes change together.
 */
#include "features/profile/view/profile_card.h"

#include "features/profile/model/profile_entity.h"
#include "ui/theme/contrast.h"
#include "ui/theme/theme_spec.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyle>
#include <QTextLayout>

namespace zelno {

namespace {

constexpr int kRadius = 16;
constexpr int kTrafficBarHeight = 6;
constexpr int kPaddingTop = 10;
constexpr int kPaddingBottom = 10;
constexpr int kPaddingStart = 12;
constexpr int kPaddingEnd = 16;
constexpr int kSpacing = 4;
constexpr int kArrowSize = 24;
// The room a text is measured in when nothing limits it.
constexpr int kUnbounded = 2000;

bool isHome(const ProfileCard& card) {
    return card.look == ProfileCard::Look::home;
}

// Measuring and painting must both get the name's font here, or the wrapping would not match the
// space kept for it.
QFont nameFont(const ProfileCard& card) {
    QFont font = card.font;
    font.setPixelSize(isHome(card) ? 18 : 16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont lineFont(const ProfileCard& card) {
    QFont font = card.font;
    font.setPixelSize(12);
    return font;
}

// Where a text starts in a card of `direction`: the painter would turn a plain left or right the other way again.
Qt::Alignment startOf(Qt::LayoutDirection direction) {
    // visualAlignment swaps the sides for right to left and marks the result as absolute, which
    // keeps the painter from swapping them again.
    return QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
}

Qt::Alignment endOf(Qt::LayoutDirection direction) {
    return QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter);
}

// The home card sets each text in a box of its own size, in the order the text itself reads, at the card's start.
int homeTextFlags(const QString& text, bool wrap, Qt::LayoutDirection direction) {
    // The side comes from the card and the reading order from the text: a Latin name on a
    // right-to-left card sits at the right but still reads left to right.
    return int(startOf(direction)) | (wrap ? Qt::TextWordWrap : 0) |
           (text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

// Only the size is returned, so left to right will do for cards of either direction. With `wrap` a
// long text grows in height; without it the result may be wider than `width`.
QSize homeTextSize(const QFont& font, const QString& text, int width, bool wrap) {
    const int flags = homeTextFlags(text, wrap, Qt::LeftToRight) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    return QFontMetrics(font).boundingRect(0, 0, width, kUnbounded, flags, text).size();
}

// The list's name in at most two lines, the second elided.
QStringList listNameLines(const QString& name, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    // A name that fits gives a list of one line, and the layout's height follows from the number
    // of lines.
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    QTextLayout layout(name, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Setting the width is what breaks the line; textLength means nothing before it.
    first.setLineWidth(width);
    layout.endLayout();
    // At least one character is taken, so the first line is not left without any. If \"Work office
    // backup\" breaks after 12 characters, trimming drops the blank at the break and gives \"Work
    // office\" and \"backup\".
    const int taken = std::max(first.textLength(), 1);
    return {name.left(taken).trimmed(), metrics.elidedText(name.mid(taken).trimmed(), Qt::ElideRight, width)};
}

// The colours one card needs for one painting. On hover, hoverFace replaces face and a valid
// hoverTint is then laid over it, so each look can use either way.
struct Colours {
    QColor face;
    QColor hoverFace;
    QColor hoverTint;
    QColor outline;
    QColor focus;
    QColor text;
    QColor secondary;
    QColor track;
    QColor bar;
    QColor action;
};

// Sets the alpha outright; an alpha the colour already had is lost, not scaled.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// The list's cards stand apart from the page in either theme; the home card keeps the always-dark page's colours,
// which the app's stylesheet gives the tile.
Colours coloursOf(const ProfileCard& card) {
    const QPalette& p = card.palette;
    if (isHome(card)) {
        // The hover face is derived from the palette's face, 12 percent brighter, so it follows a
        // change of stylesheet.
        const QColor face = p.color(QPalette::Base);
        return {.face = face,
                .hoverFace = face.lighter(112),
                // None: the home card's hover lightens its face instead.
                .hoverTint = QColor(),
                .outline = p.color(QPalette::Mid),
                .focus = p.color(QPalette::WindowText),
                .text = p.color(QPalette::WindowText),
                .secondary = FixedColours::onHomeSecondary,
                .track = FixedColours::homeTrack,
                .bar = p.color(QPalette::Highlight),
                .action = p.color(QPalette::Highlight)};
    }
    const QColor face = p.color(QPalette::Midlight);
    return {.face = face,
            .hoverFace = face,
            .hoverTint = faded(p.color(QPalette::Highlight), 0.08),
            .outline = p.color(QPalette::Mid),
            // The focus ring in the text colour, as every control's: the accent barely shows on a light card.
            .focus = p.color(QPalette::Text),
            .text = p.color(QPalette::Text),
            .secondary = faded(p.color(QPalette::Text), 0.7),
            .track = faded(p.color(QPalette::Highlight), 0.2),
            .bar = p.color(QPalette::Highlight),
            .action = p.color(QPalette::Highlight)};
}

// Glyphs are drawn once per colour and size: a list paints the same one on every row.
QPixmap glyph(Icon icon, int size, const QColor& colour, qreal devicePixelRatio) {
    // The key has to name everything that changes the pixels, alpha included, or one card would be
    // given another's glyph. An opaque red one of 24 pixels at ratio 2 ends in
    // \"/24/#ffff0000/2\".
    const QString key = QStringLiteral("profileCard/%1/%2/%3/%4")
                            .arg(int(icon))
                            .arg(size)
                            .arg(colour.name(QColor::HexArgb))
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    // The cache may drop entries at any time, so a miss simply draws the glyph again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = Icons::pixmap(icon, size, colour, devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

ProfileCard ProfileCard::of(const ProfileEntity& profile, Look look, const Translations* t) {
    ProfileCard card;
    card.look = look;
    card.name = profile.name();
    card.active = profile.active();
    const RemoteProfileEntity* remote = profile.remote();
    // Without subscription details the line stays unset, and layout and painting then leave out
    // the bar and its texts.
    if (remote && remote->subInfo) {
        // Without translations the line is set but holds default texts, so the card still keeps
        // the room for it.
        card.line = t ? subscriptionLineOf(*remote->subInfo, *t) : SubscriptionLine{};
        // A ratio of 1.3 becomes 1.0, so the bar cannot run past its track.
        card.used = std::clamp(remote->subInfo->ratio(), 0.0, 1.0);
    }
    return card;
}

// The action stands at the side where reading starts. right() is the last column inside, hence the
// + 1: were actionWidth 40, a card covering columns 0 to 299 would have it in 260 to 299.
QRect ProfileCard::actionRect(const QRect& rect, Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? QRect(rect.right() - actionWidth + 1, rect.top(), actionWidth, rect.height())
                                        : QRect(rect.left(), rect.top(), actionWidth, rect.height());
}

// Tries up to three wrapping widths for the name, then adds the fixed parts around it.
int ProfileCardLayout::preferredWidth(const ProfileCard& card) {
    const QFont font = nameFont(card);
    const QFontMetrics metrics(font);
    // As a wrapping label would: the name in one line, or narrower where it would take few lines.
    const int width = metrics.averageCharWidth() * 80;
    // With an average character of 10 pixels the widths are 800, 400 and 200. A name 700 pixels
    // long is rewrapped at 400, takes two lines and stays so; one of 300 skips that step but,
    // being a single line, is rewrapped at 200.
    QSize name = homeTextSize(font, card.name, width, true);
    if (name.height() < 4 * metrics.lineSpacing() && name.width() > width / 2)
        name = homeTextSize(font, card.name, width / 2, true);
    if (name.height() < 2 * metrics.lineSpacing() && name.width() > width / 4)
        name = homeTextSize(font, card.name, width / 4, true);
    // The extra pixel beside the action is the dividing line's, as in ProfileCardLayout::of; the
    // two sums must stay in step.
    return (card.withAction ? ProfileCard::actionWidth + 1 : 0) + kPaddingStart + name.width() +
           (isHome(card) ? kSpacing + kArrowSize : 0) + kPaddingEnd;
}

// The resulting height depends on the rectangle's width but not on its height, so a caller can ask
// for the height first and then lay out again in a rectangle of that height.
ProfileCardLayout ProfileCardLayout::of(const ProfileCard& card, const QRect& rect) {
    ProfileCardLayout layout;
    const bool rtl = card.direction == Qt::RightToLeft;
    // One pixel more than the action, for the line that divides it from the body.
    const int lead = card.withAction ? ProfileCard::actionWidth + 1 : 0;
    if (card.withAction)
        layout.action = ProfileCard::actionRect(rect, card.direction);
    // The home card keeps its paddings' sides in either direction.
    const bool mirrored = rtl && !isHome(card);
    // A right-to-left list card has 16 pixels at the left and the action plus 12 at the right; a
    // home card has 12 and the action plus 16.
    const int left = (rtl ? 0 : lead) + (mirrored ? kPaddingEnd : kPaddingStart);
    const int right = (rtl ? lead : 0) + (mirrored ? kPaddingStart : kPaddingEnd);
    const QRect body = rect.adjusted(left, kPaddingTop, -right, -kPaddingBottom);
    const QFont name = nameFont(card);
    const QFont small = lineFont(card);
    int lineHeight = QFontMetrics(small).lineSpacing();
    // The home card's line is as tall as its texts' boxes: a fallback font for Arabic, say, takes more height.
    if (isHome(card) && card.line)
        lineHeight = std::max(homeTextSize(small, card.line->traffic, kUnbounded, false).height(),
                              homeTextSize(small, card.line->remaining, kUnbounded, false).height());
    const int below = card.line ? kSpacing + kTrafficBarHeight + kSpacing + lineHeight : 0;

    int nameHeight = 0;
    if (isHome(card)) {
        // The lower limit keeps the measuring width positive on a card too narrow for the arrow.
        const int nameWidth = std::max(body.width() - kSpacing - kArrowSize, 1);
        // A short name still leaves the row tall enough for the arrow.
        nameHeight = std::max(homeTextSize(name, card.name, nameWidth, true).height(), kArrowSize);
        layout.height = std::max(kPaddingTop + nameHeight + below + kPaddingBottom, ProfileCard::minimumHeight);
        // Without a line the name's row takes the card's height.
        const int rowHeight = card.line ? nameHeight : rect.height() - kPaddingTop - kPaddingBottom;
        layout.name = QRect(rtl ? body.right() - nameWidth + 1 : body.left(), body.top(), nameWidth, rowHeight);
        layout.nameLines = {card.name};
        layout.arrow = QRect(rtl ? body.left() : body.right() - kArrowSize + 1,
                             body.top() + (rowHeight - kArrowSize) / 2, kArrowSize, kArrowSize);
    } else {
        // Names are broken for at least 40 pixels, however narrow the card is.
        const int bodyWidth = std::max(rect.width() - lead - kPaddingStart - kPaddingEnd, 40);
        layout.nameLines = listNameLines(card.name, name, bodyWidth);
        nameHeight = int(layout.nameLines.size()) * QFontMetrics(name).lineSpacing();
        // A list card with a line gets 4 pixels more at the bottom: a 20-pixel name and a 15-pixel
        // line make 10 + 20 + 29 + 4 + 10 = 73, unless the minimum is higher.
        layout.height = std::max(kPaddingTop + nameHeight + below + (card.line ? kSpacing : 0) + kPaddingBottom,
                                 ProfileCard::minimumHeight);
        // With nothing below it, the name is centred in the card.
        const int top = card.line ? body.top() : rect.center().y() - nameHeight / 2;
        layout.name = QRect(body.left(), top, body.width(), nameHeight);
    }
    if (card.line) {
        // Counts from the name's measured height, so each further line of the name pushes the bar
        // and its texts down.
        const int barTop = body.top() + nameHeight + kSpacing;
        layout.bar = QRectF(body.left(), barTop, body.width(), kTrafficBarHeight);
        layout.lineRow = QRect(body.left(), barTop + kTrafficBarHeight + kSpacing, body.width(), lineHeight);
    }
    return layout;
}

// Paints from back to front: shadow, face, tint, outlines, then glyph, texts and bar. The order
// matters, as each step may cover the one before.
void paintProfileCard(QPainter& painter, const ProfileCard& card, const QRect& rect) {
    const ProfileCardLayout layout = ProfileCardLayout::of(card, rect);
    const Colours colours = coloursOf(card);
    const bool rtl = card.direction == Qt::RightToLeft;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Half a pixel in on each side, so a 1-pixel outline fills whole pixels and stays inside the
    // rectangle.
    const QPainterPath shape = roundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kRadius);
    // Drawn before the face, which hides all of it but the edge below. Active cards have the
    // outline instead.
    if (!card.active && !isHome(card))
        painter.fillPath(shape.translated(0, 1), FixedColours::cardShadow);
    painter.fillPath(shape, card.hovered ? colours.hoverFace : colours.face);
    if (card.hovered && colours.hoverTint.isValid())
        painter.fillPath(shape, colours.hoverTint);
    if (card.active)
        painter.strokePath(shape, QPen(colours.outline, 1));
    if (card.withAction && card.active) {
        // Runs through the middle of the pixel kept beside the action: an action in columns 0 to
        // 39 has it at 40.5, and one starting at 260 on the right has it at 259.5.
        const qreal x = rtl ? layout.action.left() - 0.5 : layout.action.right() + 1.5;
        painter.setPen(QPen(colours.outline, 1));
        painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom() + 1));
    }
    // Comes after the thinner outline, so the focus ring is what shows on an active card.
    if (card.focused)
        painter.strokePath(shape, QPen(colours.focus, 2));

    if (card.actionGlyph) {
        const QPixmap icon = glyph(*card.actionGlyph, ProfileCard::actionIconSize, colours.action,
                                   painter.device()->devicePixelRatioF());
        // The pixmap holds more pixels than it covers on a dense screen, so it is centred by its
        // logical size. QRect::center() rounds down, and the added 1 gives the true middle of an
        // even width: 20 for columns 0 to 39.
        const QSizeF size = icon.deviceIndependentSize();
        painter.drawPixmap(QPointF(layout.action.center().x() + 1 - size.width() / 2,
                                   layout.action.center().y() + 1 - size.height() / 2),
                           icon);
    }

    const QFont name = nameFont(card);
    painter.setFont(name);
    painter.setPen(colours.text);
    if (isHome(card)) {
        painter.drawText(layout.name, homeTextFlags(card.name, true, card.direction), card.name);
        painter.drawPixmap(layout.arrow.topLeft(),
                           glyph(Icon::arrowDropDown, kArrowSize, colours.text, painter.device()->devicePixelRatioF()));
    } else {
        const int lineSpacing = QFontMetrics(name).lineSpacing();
        int y = layout.name.top();
        // Each line is drawn on its own, as the breaks were already chosen in listNameLines; the
        // step must equal the line spacing used for the name's height.
        for (const QString& line : layout.nameLines) {
            painter.drawText(QRect(layout.name.left(), y, layout.name.width(), lineSpacing), startOf(card.direction),
                             line);
            y += lineSpacing;
        }
    }

    if (card.line) {
        const QRectF& track = layout.bar;
        painter.setPen(Qt::NoPen);
        painter.fillPath(roundedRect(track, kTrafficBarHeight / 2.0), colours.track);
        // On a 200-pixel track a home card with 0.3337 used counts 333 thousandths, 66.6 pixels,
        // and fills 66. A list card with 0.01 used would get 2 pixels and is raised to 6, the
        // bar's height.
        QRectF filled = track;
        // The home card's bar fills in whole thousandths and whole pixels, the list's by at least its roundness.
        if (isHome(card))
            filled.setWidth(int(track.width() * int(card.used * 1000) / 1000.0));
        else if (card.used > 0)
            filled.setWidth(std::max(track.width() * card.used, double(kTrafficBarHeight)));
        else
            filled.setWidth(0);
        // Right to left, the bar fills from the right end; the width is kept.
        if (rtl)
            filled.moveRight(track.right());
        // A very small share can round down to zero on the home card, and then nothing is filled.
        if (filled.width() > 0)
            painter.fillPath(roundedRect(filled, kTrafficBarHeight / 2.0), colours.bar);

        const SubscriptionLine& line = *card.line;
        const QFont small = lineFont(card);
        painter.setFont(small);
        // The contrast is taken against the resting face, so the colour does not change on hover.
        const QColor remainingColour =
            line.remainingIsFailure ? readableOn(FixedColours::error, colours.face, textContrast) : colours.secondary;
        const QRect& row = layout.lineRow;
        // The traffic reads left to right in every language, at the card's start.
        if (isHome(card)) {
            // The same measure gave the row its height, so these boxes fit the texts drawn in
            // them.
            const QSize traffic = homeTextSize(small, line.traffic, kUnbounded, false);
            const QSize remaining = homeTextSize(small, line.remaining, kUnbounded, false);
            painter.setPen(colours.secondary);
            painter.drawText(
                QRect(rtl ? row.right() - traffic.width() + 1 : row.left(), row.top(), traffic.width(), row.height()),
                homeTextFlags(line.traffic, false, card.direction), line.traffic);
            painter.setPen(remainingColour);
            painter.drawText(QRect(rtl ? row.left() : row.right() - remaining.width() + 1, row.top(), remaining.width(),
                                   row.height()),
                             homeTextFlags(line.remaining, false, card.direction), line.remaining);
        } else {
            // Both texts get the whole row as their box; the opposite alignments put them at its
            // two ends.
            painter.setPen(colours.secondary);
            painter.drawText(row, startOf(card.direction), line.traffic);
            painter.setPen(remainingColour);
            painter.drawText(row, endOf(card.direction), line.remaining);
        }
    }
    // Gives the caller back its own font, pen and render hints.
    painter.restore();
}

} // namespace zelno
