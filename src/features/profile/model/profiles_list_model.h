#pragma once

#include "features/profile/model/profile_entity.h"

#include <QAbstractListModel>
#include <memory>
#include <vector>

namespace zelno {

class Translations;

// The profiles of a list, one row each, in the order given. A new list with the same profiles in the same order
// only repaints the rows that changed, so the view keeps its scroll position and current row.
class ProfilesListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ProfilesListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The name as display text and what a screen reader says as accessible text.
    QVariant data(const QModelIndex& index, int role) const override;

    void setProfiles(std::vector<ProfileEntity> profiles);
    void setTranslations(std::shared_ptr<const Translations> translations);
    const ProfileEntity& profileAt(int row) const { return m_profiles.at(static_cast<size_t>(row)); }

private:
    std::vector<ProfileEntity> m_profiles;
    std::shared_ptr<const Translations> m_translations;
};

} // namespace zelno
