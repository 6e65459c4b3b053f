/*
 * Turns a captured exception into the localized texts of a refusal by rethrowing it and letting
 * the catch clauses sort it by type. Folder, schema and database errors each have their own title
 * and message, while a wrapped profile failure is opened and sent through the same function again.
 * An error that matches none of these gives no refusal, so the caller has to deal with an empty
 * result.
 */
#include "app/start_refusal.h"

#include "core/db/db_error.h"
#include "core/directories/writable_folder.h"
#include "core/localization/text_lookup.h"
#include "core/model/failure_error.h"
#include "features/profile/model/profile_failure.h"

namespace zelno {

std::optional<StartRefusal> startRefusalOf(const std::exception_ptr& error, AppLocale locale, const TextLookup& t) {
    // Rethrowing a null exception_ptr is undefined behaviour, so this check has to come before the
    // try.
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
    } catch (const UnusableDatabaseError& unusable) {
        // The lambda lets each reason return its own text while `message` stays const. `other`
        // breaks out to the last return, the one text that also quotes the database's own message.
        const QString message = [&] {
            const QString path = unusable.file();
            switch (unusable.reason()) {
            case UnusableDatabaseError::Reason::folder:
                return t.text(QStringLiteral("errors.database.unusable.folder"), {{QStringLiteral("path"), path}});
            case UnusableDatabaseError::Reason::locked:
                return t.text(QStringLiteral("errors.database.unusable.locked"), {{QStringLiteral("path"), path}});
            case UnusableDatabaseError::Reason::other:
                break;
            }
            return t.text(QStringLiteral("errors.database.unusable.other"),
                          {{QStringLiteral("path"), path}, {QStringLiteral("reason"), unusable.message()}});
        }();
        return StartRefusal{
            .locale = locale,
            .title = t.text(QStringLiteral("errors.database.unusable.title")),
            .message = message,
            .close = t.text(QStringLiteral("common.close")),
        };
    } catch (const FailureError& failure) {
        // The profile store hands its errors on wrapped as its unexpected failure.
        const auto* profile = failure.failure<ProfileFailure>();
        const auto* unexpected = profile ? std::get_if<ProfileUnexpectedFailure>(profile) : nullptr;
        // Each call peels off one wrapper: an UnwritableFolderError inside a
        // ProfileUnexpectedFailure ends up with the data folder texts. A null inner error or a
        // different profile failure gives none.
        return unexpected ? startRefusalOf(unexpected->error, locale, t) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace zelno
