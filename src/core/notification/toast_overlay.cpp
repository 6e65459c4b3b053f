/*
 * Draws a toast layer's list as labels on a see-through child of the host widget. A change of the
 * layer arrives through the subscription in showToasts, which drops the labels of toasts that are
 * gone, makes labels for new ids and lays out what remains. The event filter on the host repeats
 * the layout on a resize and keeps the overlay above children added later. m_shown, keyed by toast
 * id, is the state these paths share.
 */
#include "core/notification/toast_overlay.h"

#include <QEvent>
#include <QLabel>

namespace zelno {

namespace {

constexpr int toastSpacing = 8;

// The toast's kind, named for the theme's rules.
QString kindOf(NotificationType type) {
    // There is no default case, so a compiler that checks enum switches can point out a type that
    // was added but not handled; info and any value outside the enum reach the return at the end.
    switch (type) {
    case NotificationType::info:
        break;
    case NotificationType::error:
        return QStringLiteral("error");
    case NotificationType::success:
        return QStringLiteral("success");
    }
    return QStringLiteral("info");
}

} // namespace

ToastOverlay::ToastOverlay(QWidget* host)
    : QWidget(host)
    , m_layer(std::make_shared<ToastLayer>()) {
    setObjectName(QStringLiteral("toastOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);
    raise();
    // Listening comes last because the stream starts with the current list, and showToasts lays
    // labels out against the geometry set above.
    m_subscription = m_layer->changes().listen([this](const std::vector<Toast>& toasts) { showToasts(toasts); });
}

ToastOverlay::~ToastOverlay() = default;

ToastOverlay* ToastOverlay::of(const QWidget* context) {
    if (!context)
        return nullptr;
    // The search starts at the top-level window, so any widget inside the window finds the same
    // overlay, however deep it sits.
    return context->window()->findChild<ToastOverlay*>();
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeToasts();
    } else if (watched == parent() && event->type() == QEvent::ChildAdded) {
        // A child added to the host is stacked on top of its siblings and would cover the toasts.
        raise();
    }
    // The base class filters nothing out, so the host still handles its own resize and child
    // events.
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::showToasts(const std::vector<Toast>& toasts) {
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        const bool kept = std::ranges::any_of(toasts, [&](const Toast& toast) { return toast.id == it->first; });
        if (kept) {
            ++it;
        } else {
            // The label is deleted later by the event loop, but its map entry goes now, so
            // placeToasts no longer reserves space for it.
            it->second.second->deleteLater();
            it = m_shown.erase(it);
        }
    }
    for (const Toast& toast : toasts) {
        // The id alone decides: a toast already in the map keeps its label and the copy taken when
        // it first appeared.
        if (!m_shown.contains(toast.id))
            m_shown.emplace(toast.id, std::make_pair(toast, makeLabel(toast)));
    }
    placeToasts();
    raise();
}

QLabel* ToastOverlay::makeLabel(const Toast& toast) {
    // The overlay is the parent, so labels still shown when it is destroyed are deleted with it.
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("toast"));
    // Markup in a message is shown literally instead of being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(toast.message);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set before show(), so a style sheet rule that selects on this property already matches when
    // the label is first polished.
    label->setProperty("toastType", kindOf(toast.type));
    label->show();
    return label;
}

void ToastOverlay::placeToasts() {
    // Toasts sharing a placement stack upwards from it, the newest nearest to it.
    std::vector<std::pair<ToastPlacement, int>> stacks;
    // The map is sorted by id, so walking it backwards gives the highest id of each placement
    // offset 0 and pushes lower ids further up.
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
        const auto& [toast, label] = it->second;
        auto stack = std::ranges::find(stacks, toast.placement, &std::pair<ToastPlacement, int>::first);
        if (stack == stacks.end())
            stack = stacks.insert(stacks.end(), {toast.placement, 0});
        // Margins wider than the overlay would give a negative width.
        const int room = std::max(rect().marginsRemoved(toast.placement.margins).width(), 0);
        // A wrapping label's size hint balances its lines; a toast stays on one line while the room allows.
        label->setWordWrap(false);
        const int oneLine = label->sizeHint().width();
        label->setWordWrap(true);
        // A one-line width of 300 in a room of 200 gives 200, and the label wraps; a width of 120
        // stays 120.
        const int width = std::min(oneLine, room);
        // heightForWidth is negative when the label cannot derive a height from a width; the size
        // hint stands in then.
        const int height = label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height();
        // Two toasts 40 high with the same placement get offsets 0 and -48, that is 40 plus the
        // spacing of 8.
        label->setGeometry(toast.placement.geometryFor(QSize(width, height), rect()).translated(0, -stack->second));
        stack->second += height + toastSpacing;
    }
}

} // namespace zelno

#include "moc_toast_overlay.cpp"
