#pragma once

#include "core/logger/logger.h"
#include "state/providers.h"

#include <QWidget>

namespace zelno {

// The sheet of ready-made rules: tapping one adds it as the last rule, enabled, and closes the sheet.
class PredefinedRulesModal final : public QWidget {
    Q_OBJECT

public:
    explicit PredefinedRulesModal(ProviderContainer& container, QWidget* parent = nullptr);

    // Makes this the content of the predefined-rules sheet.
protected:
    void showEvent(QShowEvent* event) override;

private:
    ProviderContainer& m_container;
    bool m_extentsSet = false;
    const Logger m_logger = Logger::forType<PredefinedRulesModal>();
};

} // namespace zelno
