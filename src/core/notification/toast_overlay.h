#pragma once

#include "core/notification/toast_layer.h"

#include <QWidget>
#include <map>
#include <memory>

class QLabel;

namespace zelno {

// The toast layer on screen: a see-through widget over its host that draws the layer's toasts where their placement
// puts them and lets every click through.
class ToastOverlay final : public QWidget {
    Q_OBJECT

public:
    // Covers `host` and follows its size.
    explicit ToastOverlay(QWidget* host);
    ~ToastOverlay() override;

    const std::shared_ptr<ToastLayer>& layer() const { return m_layer; }
    // The overlay of the window that holds `context`, or nullptr.
    static ToastOverlay* of(const QWidget* context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showToasts(const std::vector<Toast>& toasts);
    void placeToasts();
    QLabel* makeLabel(const Toast& toast);

    std::shared_ptr<ToastLayer> m_layer;
    std::map<quint64, std::pair<Toast, QLabel*>> m_shown;
    Subscription m_subscription;
};

} // namespace zelno
