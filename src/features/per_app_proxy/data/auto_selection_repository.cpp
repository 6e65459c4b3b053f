/*
 * Answers every request for an automatic selection with no set and the result notFound, after one
 * debug line, whatever the mode; it also gives the results their text.
 */
#include "features/per_app_proxy/data/auto_selection_repository.h"

namespace zelno {

QString textOf(AutoSelectionResult result) {
    switch (result) {
    case AutoSelectionResult::success:
        return QStringLiteral("AutoSelectionResult.success");
    case AutoSelectionResult::failure:
        return QStringLiteral("AutoSelectionResult.failure");
    case AutoSelectionResult::notFound:
        return QStringLiteral("AutoSelectionResult.notFound");
    }
    // Reached only by a value outside the enumerators, and gives a null string.
    return {};
}

QCoro::Task<AutoSelection> AutoSelectionRepositoryImpl::getByAppProxyMode(std::optional<AppProxyMode>) {
    m_logger.debug(QStringLiteral("auto selection disabled"));
    co_return AutoSelection{std::nullopt, AutoSelectionResult::notFound};
}

} // namespace zelno
