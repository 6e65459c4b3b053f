#pragma once

#include "core/localization/app_locale.h"
#include "features/common/view/list_tile.h"
#include "state/providers.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

class Translations;

// "Language" with the current language's own name; a tap opens the language picker.
class LocalePrefTile final : public ListTile {
    Q_OBJECT

public:
    explicit LocalePrefTile(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void refresh();
    QCoro::Task<> pick();

    ProviderContainer& m_container;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<AppLocale> m_locale;
};

} // namespace zelno
