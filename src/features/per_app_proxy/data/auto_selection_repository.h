/*
 * Defines how a caller asks for an automatic selection and gets back an optional set of package
 * names paired with a result. Callers reach the implementation through the provider, which hands
 * it out as the abstract type, so another source can take its place without changing them.
 */
#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/logger/logger.h"
#include "state/providers.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace zelno {

enum class AutoSelectionResult { success, failure, notFound };

// "AutoSelectionResult.notFound"
QString textOf(AutoSelectionResult result);

using AutoSelection = std::pair<std::optional<QSet<QString>>, AutoSelectionResult>;

// Where automatic selections of applications for the user's region come from.
class AutoSelectionRepository {
public:
    // Virtual because implementations are handled through this base.
    virtual ~AutoSelectionRepository() = default;
    virtual QCoro::Task<AutoSelection> getByAppProxyMode(std::optional<AppProxyMode> mode) = 0;
};

// There is no source of automatic selections: every region is not found.
class AutoSelectionRepositoryImpl final : public AutoSelectionRepository {
public:
    // The set in the returned pair is empty as an optional, not a set without names, so check it
    // before use.
    QCoro::Task<AutoSelection> getByAppProxyMode(std::optional<AppProxyMode> mode) override;

private:
    const Logger m_logger = Logger(QStringLiteral("AutoSelectionRepositoryImpl"));
};

inline const auto autoSelectionRepoProvider =
    Provider<std::shared_ptr<AutoSelectionRepository>>("autoSelectionRepoProvider",
                                                       [](Ref&) -> std::shared_ptr<AutoSelectionRepository> {
                                                           // The lambda's declared return type turns this
                                                           // pointer into one to the base, as the provider's
                                                           // type asks.
                                                           return std::make_shared<AutoSelectionRepositoryImpl>();
                                                       })
        .autoDispose();

} // namespace zelno
