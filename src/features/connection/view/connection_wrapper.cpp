/*
 * Keeps two providers in use for as long as the widget exists: the constructor subscribes with
 * empty callbacks, since only holding the subscriptions matters, and gives the child the whole
 * area without margins.
 */
#include "features/connection/view/connection_wrapper.h"

#include "features/connection/notifier/connection_notifier.h"
#include "features/settings/notifier/config_option_notifier.h"

#include <QVBoxLayout>

namespace zelno {

ConnectionWrapper::ConnectionWrapper(ProviderContainer& scope, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_connection(scope.listen(connectionNotifierProvider, [](const auto*, const auto&) {}))
    , m_options(scope.listen(configOptionNotifierProvider, [](const auto*, const auto&) {})) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace zelno

#include "moc_connection_wrapper.cpp"
