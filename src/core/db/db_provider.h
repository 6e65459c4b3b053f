#pragma once

#include "core/db/db.h"
#include "core/directories/app_directories.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

// The one database of the application, "db.sqlite" in the application-support directory (the directories record
// is loaded by the start-up step before anything reads this). The connection opens with the first statement.
inline const auto dbProvider = Provider<std::shared_ptr<Db>>("dbProvider", [](Ref& ref) {
                                   const auto& directories = ref.read(appDirectoriesProvider).requireValue();
                                   return std::make_shared<Db>(Db::filePathIn(directories.baseDir));
                               }).keepAlive();

} // namespace zelno
