#include "app/start_refusal.h"

#include "core/db/db_error.h"
#include "core/directories/writable_folder.h"
#include "core/localization/text_lookup.h"

namespace zelno {

std::optional<StartRefusal> startRefusalOf(const std::exception_ptr& error, AppLocale locale, const TextLookup& t) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const UnwritableFolderError& unwritable) {
        return StartRefusal{
            .locale = locale,
            .title = t.text(QStringLiteral("errors.dataFolder.unwritable.title")),
            .message = t.text(QStringLiteral("errors.dataFolder.unwritable.message"),
                              {{QStringLiteral("path"), unwritable.path()}}),
            .close = t.text(QStringLiteral("common.close")),
        };
    } catch (const NewerSchemaError& newer) {
        return StartRefusal{
            .locale = locale,
            .title = t.text(QStringLiteral("errors.database.newerSchema.title")),
            .message = t.text(QStringLiteral("errors.database.newerSchema.message"),
                              {{QStringLiteral("path"), newer.file()},
                               {QStringLiteral("found"), QString::number(newer.found())},
                               {QStringLiteral("known"), QString::number(newer.known())}}),
            .close = t.text(QStringLiteral("common.close")),
        };
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace zelno
