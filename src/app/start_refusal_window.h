#pragma once

#include "app/start_refusal.h"

#include <QWidget>

namespace zelno {

// A window of its own that tells why the app does not start: a dialog card with the refusal's title, message and
// one button. The button and the window's close button both close it.
class StartRefusalWindow final : public QWidget {
    Q_OBJECT

public:
    explicit StartRefusalWindow(const StartRefusal& refusal, QWidget* parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace zelno
