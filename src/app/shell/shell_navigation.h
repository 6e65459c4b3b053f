#pragma once

#include "ui/theme/theme_spec.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QToolButton;

namespace zelno {

class Translations;

// The shell's destinations: a bottom bar on a mobile layout, a rail beside the pages otherwise, extended with labels
// and a 220-wide footer column on the desktop class. Every destination is a tab stop; a click asks for its branch and
// the mark follows the branch shown.
class ShellNavigation final : public QWidget {
    Q_OBJECT

public:
    enum class Mode { bottomBar, rail, extendedRail };
    static constexpr int footerWidth = 220;

    ShellNavigation(Mode mode, bool showProfiles, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // The branch index shown as selected; the bar marks home for any index above 1.
    void setCurrentIndex(int index);
    int selectedIndex() const;
    int destinationCount() const;
    QToolButton* destination(int index) const;
    // Puts `content` at the foot of an extended rail.
    void setFooter(QWidget* content);
    void retranslate(const Translations& t);
    void applyTheme(const ThemeSpec& spec);

signals:
    void tapped(int index);

private:
    struct Destination {
        QString titleKey;
        int icon;
    };

    Mode m_mode;
    std::vector<Destination> m_destinations;
    // Not a button group: a group leaves only its focused button a tab stop and lets an arrow key switch the branch.
    std::vector<QToolButton*> m_buttons;
    int m_current = -1;
    QBoxLayout* m_layout;
    QWidget* m_footer = nullptr;
};

} // namespace zelno
