#pragma once

#include "features/subscription/model/subscription_status.h"
#include "state/providers.h"
#include "ui/theme/icons.h"

#include <QUrl>
#include <QWidget>

class QFrame;
class QPushButton;
class QVBoxLayout;

namespace zelno {

class CrossFadeStack;

// The subscription card at the foot of the desktop rail: loading, an error, or the status with its renew and buy
// buttons, in a frame whose colours tell perpetual, expiring soon, active or neither. A new key cross-fades to
// the new card; an equal key swaps it in place. Its texts are fixed, in every language.
class SubscriptionManagerWidget final : public QWidget {
    Q_OBJECT

public:
    explicit SubscriptionManagerWidget(ProviderContainer& container, QWidget* parent = nullptr);

    QString key() const { return m_key; }
    // The card shown now (the one fading in during a cross-fade).
    QFrame* card() const { return m_card; }
    bool isCrossFading() const;

private:
    void showStatus(const AsyncValue<SubscriptionStatus>& status);
    QFrame* buildCard(const AsyncValue<SubscriptionStatus>& status);
    void addBuyButtons(QVBoxLayout* rows);
    // A button's look: its rule in the theme by name, and the colour of its text for the icon beside it.
    struct ButtonLook {
        QString name;
        QColor text;
        std::optional<Icon> icon = std::nullopt;
        int iconSize = 0;
    };
    QPushButton* button(const QString& name, const QString& label, const ButtonLook& look, const QUrl& link);
    void open(const QUrl& link);

    ProviderContainer& m_container;
    CrossFadeStack* m_stack;
    QString m_key;
    QFrame* m_card = nullptr;
    ProviderSubscription<AsyncValue<SubscriptionStatus>> m_status;
};

} // namespace zelno
