/*
 * Offers the data access object as an auto-disposed provider, built on the database it gets by
 * watching dbProvider.
 */
#pragma once

#include "core/db/db_provider.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

inline const auto appProxyDataSourceProvider =
    Provider<std::shared_ptr<AppProxyDataSource>>("appProxyDataSourceProvider", [](Ref& ref) {
        return std::make_shared<AppProxyDao>(ref.watch(dbProvider));
    }).autoDispose();

} // namespace zelno
