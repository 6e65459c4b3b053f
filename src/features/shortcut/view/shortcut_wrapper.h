#pragma once

#include "core/logger/logger.h"
#include "state/provider_container.h"

#include <QObject>

class QWidget;

namespace zelno {

// The keyboard shortcuts of the window's content. Ctrl+V and Meta+V, with no other modifier, paste into the
// add-profile sheet; a text field with the focus keeps the keys for its own paste. The select key needs nothing
// here: the toolkit's buttons already take it as a press.
class ShortcutWrapper final : public QObject {
    Q_OBJECT

public:
    ShortcutWrapper(QWidget* content, ProviderContainer& scope);

private:
    void paste();

    ProviderContainer& m_scope;
    const Logger m_logger = Logger::forType<ShortcutWrapper>();
};

} // namespace zelno
