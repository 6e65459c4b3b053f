#pragma once

#include "features/profile/model/profile_entity.h"
#include "features/profile/view/profile_card.h"

#include <QAbstractButton>
#include <optional>

class QToolButton;

namespace zelno {

class Translations;

// A profile as a card: its name, and for a subscription the traffic bar and line. The home page's tile of the
// active profile (`isMain`) opens the list when tapped and offers an update for a subscription; list tiles select
// their profile and offer the full menu. The tile only reports what the user asked for. It paints the card as the
// profiles list does; its action is a button of its own, so the keyboard and screen readers reach it.
class ProfileTile final : public QAbstractButton {
    Q_OBJECT

public:
    ProfileTile(bool isMain, QWidget* parent = nullptr);

    void setProfile(const ProfileEntity& profile);
    const std::optional<ProfileEntity>& profile() const { return m_profile; }
    void retranslate(const Translations& t);
    void setUpdating(bool updating);

    QToolButton* actionButton() const { return m_action; }
    // The card as the tile paints it now.
    ProfileCard card() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void updateRequested();
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTexts();
    // The icon takes the accent of the tile's palette when it is drawn.
    void showIcon();
    void placeAction();
    bool hasAction() const;

    bool m_isMain;
    std::optional<ProfileEntity> m_profile;
    const Translations* m_translations = nullptr;
    QToolButton* m_action;
};

} // namespace zelno
