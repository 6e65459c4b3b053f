/*
 * Feeds a list view from a vector of profiles. New profiles either reset the model or are compared
 * row by row, depending on whether the ids still line up, and a change of translations announces
 * every row again.
 */
#include "features/profile/model/profiles_list_model.h"

#include "core/localization/translations.h"

#include <algorithm>

namespace zelno {

ProfilesListModel::ProfilesListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ProfilesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_profiles.size());
}

QVariant ProfilesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ProfileEntity& profile = profileAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return profile.name();
    case Qt::AccessibleTextRole:
        if (!m_translations)
            return profile.name();
        return profile.active() ? m_translations->pages.profiles.activeProfileName(profile.name())
                                : m_translations->pages.profiles.nonActiveProfileName(profile.name());
    default:
        return {};
    }
}

void ProfilesListModel::setProfiles(std::vector<ProfileEntity> profiles) {
    // Lengths and order count too: ids 1, 2 becoming 2, 1 cause a reset, while a renamed profile 1
    // does not.
    const bool sameRows = std::ranges::equal(
        m_profiles, profiles, [](const ProfileEntity& a, const ProfileEntity& b) { return a.id() == b.id(); });
    if (!sameRows) {
        beginResetModel();
        // The swap must happen between the begin and end calls, or views would read rows they do
        // not know of.
        m_profiles = std::move(profiles);
        endResetModel();
        return;
    }
    // Both vectors have the same length here, so one index serves both.
    for (size_t row = 0; row < profiles.size(); ++row) {
        if (m_profiles[row] == profiles[row])
            continue;
        m_profiles[row] = std::move(profiles[row]);
        emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
    }
}

void ProfilesListModel::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
    // An empty list has no valid first or last index to announce.
    if (!m_profiles.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

} // namespace zelno

#include "moc_profiles_list_model.cpp"
