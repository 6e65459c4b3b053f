#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace zelno {

class ActiveProxyDelayIndicator;
class ActiveProxyFooter;
class BusinessBanner;
class ConnectionButton;
class ProfileTile;
class Translations;

// The home page's layout: the app bar with the add button, the active profile's tile, the connect button with the
// proxy's delay under it and the proxy card, the business banner over the bottom and the quick-settings tab. It
// shows what it is given; the page binds it to the app's state.
class HomeView final : public QWidget {
    Q_OBJECT

public:
    explicit HomeView(QWidget* parent = nullptr);

    void retranslate(const Translations& t);
    void setQuickSettingsShown(bool shown);

    QToolButton* addButton() const { return m_add; }
    ProfileTile* profileTile() const { return m_profileTile; }
    ConnectionButton* connectionButton() const { return m_button; }
    ActiveProxyDelayIndicator* delayIndicator() const { return m_delay; }
    ActiveProxyFooter* footer() const { return m_footer; }
    BusinessBanner* banner() const { return m_banner; }
    QPushButton* quickSettingsTab() const { return m_quickSettings; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlays();

    QToolButton* m_add;
    ProfileTile* m_profileTile;
    ConnectionButton* m_button;
    ActiveProxyDelayIndicator* m_delay;
    ActiveProxyFooter* m_footer;
    BusinessBanner* m_banner;
    QPushButton* m_quickSettings;
};

} // namespace zelno
