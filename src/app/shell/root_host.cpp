/*
 * Chooses what fills the window and swaps it when the route or the layout class changes. The first
 * paint of the window, and later resizes, send the width's class to the breakpoint provider; its
 * listener and the router's changed signal both lead to follow. follow reduces the state to a text
 * key and builds new content only when that key differs, and setContent puts the content in place
 * beneath the toasts and overlays.
 */
#include "app/shell/root_host.h"

#include "app/router/router_notifier.h"
#include "app/shell/adaptive_layout.h"
#include "app/shell/page_factory.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/notification/toast_overlay.h"
#include "features/common/notifier/active_breakpoint_notifier.h"
#include "features/common/view/widget_dialog_host.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zelno {

// The composition is kept by reference and must outlive the host. The toasts have to exist before
// the closing follow call, because setContent raises them.
RootHost::RootHost(ProviderContainer& container, const Composition& composition, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_composition(composition) {
    setObjectName(QStringLiteral("rootHost"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dialogHost = std::make_shared<WidgetDialogHost>(this, container, composition.dialogs, composition.sheets);
    container.read(rootNavKeyProvider)->attach(m_dialogHost);
    m_toasts = new ToastOverlay(this);
    container.read(inAppNotificationControllerProvider)->attachLayer(m_toasts->layer());
    // The empty callback only holds the subscription; route changes arrive through the router's
    // changed signal, connected below.
    m_routerSubscription = container.listen(routerNotifierProvider, [](const auto*, const auto&) {});
    m_router = container.read(routerNotifierProvider);
    connect(m_router.get(), &Router::changed, this, &RootHost::follow);
    // Tablet and desktop share a table but not a frame.
    m_breakpoint = container.listen(activeBreakpointNotifierProvider, [this](const auto*, const auto&) { follow(); });
    follow();
}

// The toast overlay is a child widget, deleted by the base destructor after this body, so its
// layer can still be asked for here.
RootHost::~RootHost() {
    m_container.read(rootNavKeyProvider)->detach(m_dialogHost.get());
    m_container.read(inAppNotificationControllerProvider)->detachLayer(m_toasts->layer().get());
}

// The theme is stored even without a shell, so that follow can give it to one built later.
void RootHost::applyTheme(const ThemeSpec& spec) {
    m_theme = spec;
    if (m_shell)
        m_shell->applyTheme(spec);
}

void RootHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_framed)
        reportLayoutClass();
}

void RootHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Installed on show, when the host sits in its window. Showing it again before the first paint
    // does no harm, as Qt keeps one registration of the same filter.
    if (!m_framed)
        window()->installEventFilter(this);
}

bool RootHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == window() && !m_framed) {
        // The first frame shows the blank page; the shell is built for the layout class right after it.
        m_framed = true;
        window()->removeEventFilter(this);
        reportLayoutClass();
    }
    return QWidget::eventFilter(watched, event);
}

void RootHost::reportLayoutClass() {
    const Breakpoints layoutClass = Breakpoint(width()).activeBreakpoint();
    // An empty m_reported equals no class, so the first call always reports. It is set before the
    // timer fires, so further resizes within the same class queue nothing more.
    if (m_reported == layoutClass)
        return;
    m_reported = layoutClass;
    // After this frame, never from inside the layout or paint pass.
    QPointer<RootHost> self(this);
    QTimer::singleShot(0, this, [self, layoutClass] {
        if (self)
            self->m_container.notifier(activeBreakpointNotifierProvider).update(layoutClass);
    });
}

void RootHost::follow() {
    const RouteTable& table = m_router->table();
    const auto& match = m_router->current();
    const auto layoutClass = m_container.read(activeBreakpointNotifierProvider);
    // A route outside the branches carries its location in the key and is rebuilt for each new
    // one. A shell key holds only the table and the class, so moving between its pages keeps the
    // shell and its state.
    QString key;
    if (table.isLoading() || !match)
        key = QStringLiteral("blank");
    else if (!match->branch)
        key = QStringLiteral("route:") + match->location;
    else
        key = QStringLiteral("shell:") + textOf(table) + (layoutClass ? textOf(*layoutClass) : QString());
    if (key == m_contentKey)
        return;
    // Stored before building, so a nested call that arrives at the same key stops at the check
    // above.
    m_contentKey = key;
    // The old shell is about to be deleted, and applyTheme must not reach it any more.
    m_shell = nullptr;
    if (key == QStringLiteral("blank")) {
        auto* blank = new QWidget;
        blank->setObjectName(QStringLiteral("blankPage"));
        blank->setAttribute(Qt::WA_StyledBackground);
        setContent(blank);
    } else if (!match->branch) {
        setContent(PageFactory::create(m_composition, *match, m_container, [router = m_router] { router->pop(); }));
    } else {
        // An unknown class is built as desktop but adds nothing to the key, so the shell is built
        // again once the class is known, even if that is desktop.
        m_shell = new AdaptiveLayout(m_container, m_composition, *m_router, layoutClass.value_or(Breakpoints::desktop));
        if (m_theme)
            m_shell->applyTheme(*m_theme);
        setContent(m_shell);
    }
}

void RootHost::setContent(QWidget* content) {
    if (m_content) {
        layout()->removeWidget(m_content);
        // Deleted later, since the change can come from a signal of the old content itself, such
        // as a page's back arrow.
        m_content->deleteLater();
    }
    m_content = content;
    // The layout makes the content a child of this host, stacked above its older siblings, so the
    // toasts and overlays have to be raised again afterwards.
    layout()->addWidget(content);
    content->show();
    m_toasts->raise();
    // Direct children are picked by the end of their object name, so an overlay without that
    // ending would stay hidden under new content. The list is a copy, which lets raise reorder the
    // children during the loop.
    for (QWidget* overlay : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (overlay->objectName().endsWith(QStringLiteral("Overlay")))
            overlay->raise();
    }
}

} // namespace zelno

#include "moc_root_host.cpp"
