#pragma once

#include "qcore.pb.h"

#include <QAbstractButton>
#include <optional>
#include <utility>

class QLabel;
class QTimer;
class QToolButton;

namespace zelno {

class CrossFadeTextButton;
class GlyphLabel;

class Translations;

// The card of the active proxy on the home page: the exit country's flag, the proxy's name, its exit IP masked until
// the user reveals it, and its protocol. Hidden unless connected with an active proxy. A tap elsewhere on the card
// opens the proxies (clicked()). A tap on a known IP shows or masks it (the two forms cross-fade), a long press on it
// tests the delay.
class ActiveProxyFooter final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ActiveProxyFooter(QWidget* parent = nullptr);

    // None hides the card.
    void setProxy(const std::optional<qcore::OutboundInfo>& proxy);
    void setIpShown(bool shown);
    void retranslate(const Translations& t);

    QAbstractButton* ipButton() const;
    QAbstractButton* flagButton() const;
    QString shownIp() const;

signals:
    void urlTestRequested();
    // The flag: a delay test, then the proxy's details.
    void detailsRequested();
    void ipShownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // `fadeIp`: the IP's two forms cross-fade, as when the user reveals or masks it.
    void showTexts(bool fadeIp = false);
    // The icons take the text colour, which the app's stylesheet sets when the widget is polished.
    void showIcons();

    std::optional<qcore::OutboundInfo> m_proxy;
    // The country and organisation the flag shows. Each new icon is drawn, and scaled to the button, into pictures
    // that Qt's pixmap cache keeps after the icon is gone: one made at every connection grew the heap each time.
    std::optional<std::pair<QString, QString>> m_flagShows;
    bool m_ipShown = false;
    // Set when the press on the IP lasted long enough to count as a long press, so its release is no tap.
    bool m_ipLongPressed = false;
    QTimer* m_ipLongPress;
    const Translations* m_translations = nullptr;
    QToolButton* m_flag;
    QLabel* m_tag;
    CrossFadeTextButton* m_ip;
    QLabel* m_type;
    GlyphLabel* m_arrow;
};

} // namespace zelno
