/*
 * Builds the contents of two dialogs as cards. The notice about a missing active profile closes
 * through its OK button, while its help button opens a page and leaves the dialog open. The sort
 * dialog keeps no order of its own: a tap goes to the sort notifier, and the rows are marked from
 * the value that comes back, so they also follow changes made elsewhere.
 */
#include "features/profile/view/profile_dialogs.h"

#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "features/common/view/dialog_parts.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "platform/url_launcher.h"
#include "ui/dialog_card.h"
#include "ui/theme/icons.h"
#include "ui/turning_icon_button.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <array>

namespace zelno {

using namespace dialog_parts;

namespace {

constexpr std::chrono::milliseconds kArrowTurn{100};

} // namespace

QWidget* noActiveProfileDialog(const dialog::NoActiveProfile&, const Translations& t, const DialogClose& close,
                               ProviderContainer& container) {
    auto* card = new DialogCard(t.dialogs.noActiveProfile.title());
    card->setContent(messageLabel(t.dialogs.noActiveProfile.msg()), true);
    // Copied out of the translations, because the click comes after this function has returned and
    // `t` may be gone by then.
    const QString help = t.dialogs.noActiveProfile.helpBtn.url();
    QObject::connect(card->addButton(t.dialogs.noActiveProfile.helpBtn.label()), &QPushButton::clicked,
                     [&container, help] { UriUtils::tryLaunch(*container.read(urlLauncherProvider), QUrl(help)); });
    QPushButton* ok = card->addButton(t.common.ok());
    card->setDefaultButton(ok);
    QObject::connect(ok, &QPushButton::clicked, [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* sortProfilesDialog(const dialog::SortProfiles&, const Translations& t, const DialogClose&,
                            ProviderContainer& container) {
    auto* card = new DialogCard(t.dialogs.sortProfiles.title());
    auto* rows = column();
    const std::array<std::pair<ProfilesSort, Icon>, 2> keys{
        {{ProfilesSort::lastUpdate, Icon::history}, {ProfilesSort::name, Icon::sortByAlpha}}};
    std::vector<std::tuple<ProfilesSort, QToolButton*, TurningIconButton*>> shown;
    const QColor iconColour = card->palette().color(QPalette::WindowText);
    for (const auto& [key, icon] : keys) {
        auto* row = new QToolButton(rows);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setText(present(key, t));
        row->setAccessibleName(row->text());
        row->setIcon(Icons::icon(icon, iconColour));
        row->setIconSize(QSize(22, 22));
        // A checkable button flips its own mark when clicked, so a tap on the selected row would
        // clear it; `follow` sets the mark again from the sort order.
        row->setCheckable(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setProperty("role", QStringLiteral("tile"));
        auto* arrow = new TurningIconButton(Icon::arrowUpward, kArrowTurn, row);
        auto* line = new QWidget(rows);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row, 1);
        layout->addWidget(arrow);
        rows->layout()->addWidget(line);
        shown.emplace_back(key, row, arrow);
        // Row and arrow do the same. While the list is sorted by name, a tap on the name row
        // changes the direction, and a tap on the other row changes the key. The order is read at
        // the time of the tap, not when the dialog is built.
        auto tap = [&container, key] {
            auto& sort = container.notifier(profilesSortNotifierProvider);
            if (sort.state().by == key)
                sort.toggleMode();
            else
                sort.changeSort(key);
        };
        QObject::connect(row, &QToolButton::clicked, tap);
        QObject::connect(arrow, &QToolButton::clicked, tap);
    }
    // Keeps its own copy of the list of rows, since it is called after this function has returned.
    auto follow = [shown](const auto*, const ProfilesSortOrder& sort) {
        for (const auto& [key, row, arrow] : shown) {
            const bool selected = key == sort.by;
            row->setChecked(selected);
            arrow->setVisible(selected);
            arrow->setAccessibleName(nameOf(sort.mode));
            // Up for ascending, turned half a turn for descending.
            arrow->turnTo(sort.mode == SortMode::ascending ? 0 : 180);
        }
    };
    // Subscribes only after the loop, when `shown` holds both rows. `follow` uses plain pointers
    // to widgets in the card, so the subscription is tied to the card and must not outlive it.
    keepWhile(card, container.listen(profilesSortNotifierProvider, follow, true));
    card->setContent(rows, true);
    return card;
}

} // namespace zelno
