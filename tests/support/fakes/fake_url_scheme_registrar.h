#pragma once

#include "platform/url_scheme_registrar.h"

#include <QStringList>

namespace zelno::test {

class FakeUrlSchemeRegistrar final : public UrlSchemeRegistrar {
public:
    void registerSchemes(const QStringList& schemes) override { registered << schemes; }
    // Every registration, one list each.
    QList<QStringList> registered;
};

} // namespace zelno::test
