/*
 * Passes dotted lookups on to one TextResolver, which shares ownership of the catalogues.
 */
#include "core/localization/translations_base.h"

#include "core/localization/catalogue_store.h"

namespace zelno {

// The null language sends each read straight to English, taken from the shared store.
TranslationsBase::TranslationsBase()
    : texts_(nullptr, CatalogueStore::shared().english()) {}

TranslationsBase::TranslationsBase(std::shared_ptr<const Catalogue> language, std::shared_ptr<const Catalogue> english)
    : texts_(std::move(language), std::move(english)) {}

QString TranslationsBase::text(const QString& dottedKey, const QHash<QString, QString>& params) const {
    return texts_.lookup(dottedKey, params);
}

} // namespace zelno
