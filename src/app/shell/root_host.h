#pragma once

#include "features/common/model/breakpoint.h"
#include "state/providers.h"
#include "ui/theme/theme_spec.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace zelno {

class AdaptiveLayout;
struct Composition;
class Router;
class ToastOverlay;
class WidgetDialogHost;

// The root of the window's content: the shell (or the intro, or a blank page while the layout class is not known and
// on the error page), with dialogs, sheets and toasts over it. While it exists it is the root navigator, and it
// reports the layout class of its width after the window's first frame (which shows the blank page) and after each
// later resize that changes it.
class RootHost final : public QWidget {
    Q_OBJECT

public:
    RootHost(ProviderContainer& container, const Composition& composition, QWidget* parent = nullptr);
    ~RootHost() override;

    AdaptiveLayout* shell() const { return m_shell; }
    QWidget* content() const { return m_content; }
    void applyTheme(const ThemeSpec& spec);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportLayoutClass();
    void follow();
    void setContent(QWidget* content);

    ProviderContainer& m_container;
    const Composition& m_composition;
    std::shared_ptr<Router> m_router;
    std::shared_ptr<WidgetDialogHost> m_dialogHost;
    ToastOverlay* m_toasts;
    QWidget* m_content = nullptr;
    AdaptiveLayout* m_shell = nullptr;
    QString m_contentKey;
    bool m_framed = false;
    std::optional<Breakpoints> m_reported;
    std::optional<ThemeSpec> m_theme;
    ProviderSubscription<std::shared_ptr<Router>> m_routerSubscription;
    ProviderSubscription<std::optional<Breakpoints>> m_breakpoint;
};

} // namespace zelno
