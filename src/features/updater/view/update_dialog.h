#pragma once

#include "features/updater/model/update_manifest.h"

#include <QFrame>

namespace zelno {

class UrlLauncher;

// The offer of a newer version: fixed texts and a dark look of its own, whatever the theme and the language.
// "Later" closes it; the download button closes it and then opens the download link.
class UpdateDialog final : public QFrame {
    Q_OBJECT

public:
    UpdateDialog(const UpdateManifest& update, std::shared_ptr<UrlLauncher> launcher, QWidget* parent = nullptr);

signals:
    void closeRequested();

private:
    void download();

    QString m_downloadUrl;
    std::shared_ptr<UrlLauncher> m_launcher;
};

} // namespace zelno
