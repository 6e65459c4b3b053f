#pragma once

#include "features/common/view/dialog_content.h"

#include <QFrame>

namespace zelno {

// The offer of a newer version: fixed texts and the theme's fixed "update" look, whatever the theme and the language.
// "Later" answers no, the download button yes.
class UpdateDialog final : public QFrame {
    Q_OBJECT

public:
    explicit UpdateDialog(const dialog::Update& update, QWidget* parent = nullptr);

signals:
    void answered(bool download);
};

QWidget* updateDialog(const dialog::Update& request, const Translations& t, const DialogClose& close,
                      ProviderContainer& container);

} // namespace zelno
