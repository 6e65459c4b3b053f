#pragma once

#include "features/profile/notifier/add_profile_page_notifier.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QFileDialog;
class QStackedWidget;

namespace zelno {

class AddProfileManual;
class AddProfileOptions;
class ProfileLoading;
class Translations;

// The add-profile sheet: the options or the manual page, or the waiting view while an add runs. A link handed over
// from outside is added 200 ms after the sheet opened, unless the sheet closed or an add was already running. Closes
// itself after a successful add.
class AddProfileModal final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds linkDelay{200};

    AddProfileModal(ProviderContainer& container, std::optional<QString> link, QWidget* parent = nullptr);

    AddProfileOptions* options() const { return m_options; }
    AddProfileManual* manual() const { return m_manual; }
    ProfileLoading* loading() const { return m_loading; }
    QWidget* currentPage() const;

    QSize sizeHint() const override;
    // The shown page's alone: the manual form must not make the options page's sheet taller.
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AddProfileManual* makeManual();
    void showState();
    void pickFile();
    void addText(QString text);

    ProviderContainer& m_container;
    QStackedWidget* m_stack;
    AddProfileOptions* m_options;
    AddProfileManual* m_manual;
    ProfileLoading* m_loading;
    QPointer<QFileDialog> m_fileDialog;
    std::shared_ptr<const Translations> m_translationsShown;
    TextBinding m_translations;
    ProviderSubscription<AsyncValue<bool>> m_add;
    ProviderSubscription<AddProfilePages> m_page;
    ProviderSubscription<bool> m_free;
    ProviderSubscription<std::optional<bool>> m_mobile;
};

} // namespace zelno
