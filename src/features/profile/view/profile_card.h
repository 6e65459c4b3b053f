#pragma once

#include "features/profile/model/subscription_line.h"
#include "ui/theme/icons.h"

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QStringList>
#include <optional>

class QPainter;

namespace zelno {

class ProfileEntity;
class Translations;

// A profile as a card, in one of its two looks: a row of the profiles list, or the active profile on the home page,
// whose name is larger, shown whole and followed by an arrow. The card is the face (outlined when active, a shadow
// under it when not), the action at the leading edge with a line after it, the name, and for a subscription its
// traffic bar and line. The list's delegate and the home page's tile both lay it out and paint it here.
struct ProfileCard {
    enum class Look { list, home };

    static constexpr int actionWidth = 48;
    static constexpr int actionIconSize = 22;
    static constexpr int minimumHeight = 48;

    Look look = Look::list;
    QString name;
    bool active = false;
    // Room for the action at the leading edge, and the glyph painted there; none where a button placed in that room
    // shows its own.
    bool withAction = true;
    std::optional<Icon> actionGlyph;
    std::optional<SubscriptionLine> line;
    // The share of the allowance used, shown by the bar.
    double used = 0;
    bool hovered = false;
    bool focused = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // The font and colours the card's own derive from: the list's application palette, the home tile's own palette.
    QFont font;
    QPalette palette;

    // The action's room at the leading edge of a card placed in `rect`.
    static QRect actionRect(const QRect& rect, Qt::LayoutDirection direction);
    // The texts and figures of `profile`; without translations the line's texts stay empty, enough to measure it.
    static ProfileCard of(const ProfileEntity& profile, Look look, const Translations* t);
};

// Where the card's parts go in a card of a given width, and the name as it is shown there.
struct ProfileCardLayout {
    int height = 0;
    QRect action;
    QStringList nameLines;
    QRect name;
    QRect arrow;
    QRectF bar;
    QRect lineRow;

    static ProfileCardLayout of(const ProfileCard& card, const QRect& rect);
    // The width the card asks for: its name's, in one line or in a few.
    static int preferredWidth(const ProfileCard& card);
};

// Paints `card` into `rect` as laid out there.
void paintProfileCard(QPainter& painter, const ProfileCard& card, const QRect& rect);

} // namespace zelno
