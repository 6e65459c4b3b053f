#pragma once

#include "features/profile/model/profile_entity.h"

#include <QAbstractButton>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace zelno {

class GlyphLabel;

class Translations;

// A profile as a card: its name, and for a subscription the traffic bar and line. The home page's tile of the
// active profile (`isMain`) opens the list when tapped and offers an update for a subscription; list tiles select
// their profile and offer the full menu. The tile only reports what the user asked for.
class ProfileTile final : public QAbstractButton {
    Q_OBJECT

public:
    ProfileTile(bool isMain, QWidget* parent = nullptr);

    void setProfile(const ProfileEntity& profile);
    const std::optional<ProfileEntity>& profile() const { return m_profile; }
    void retranslate(const Translations& t);
    void setUpdating(bool updating);

    QToolButton* actionButton() const { return m_action; }

signals:
    void updateRequested();
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTexts();
    // The icons take the text colour, which the app's stylesheet sets when the widget is polished.
    void showIcons();

    bool m_isMain;
    std::optional<ProfileEntity> m_profile;
    const Translations* m_translations = nullptr;
    QToolButton* m_action;
    QWidget* m_divider;
    QLabel* m_name;
    GlyphLabel* m_arrow;
    QProgressBar* m_traffic;
    QLabel* m_used;
    QLabel* m_remaining;
};

} // namespace zelno
