/*
 * Reads a language's JSON file through a replaceable reader, parses it and pairs the result with
 * the English catalogue as a translation root. A root request goes from build to load, which keeps
 * one slot per language; english is a load that ends the process on failure. The slots have no
 * lock, so calls must stay on one thread.
 */
#include "core/localization/catalogue_store.h"

#include "core/localization/translations.h"
#include "core/logger/logger.h"

#include <QFile>

// Outside any namespace, as Qt's resource initialiser requires.
static void initCatalogueResources() {
    Q_INIT_RESOURCE(i18n);
}

namespace zelno {

std::expected<QByteArray, QString> CatalogueStore::readBuiltIn(const QString& fileName) {
    // A static initialiser runs once, before the first open; the comma expression gives the void
    // call a value to store.
    static const bool initialised = (initCatalogueResources(), true);
    Q_UNUSED(initialised);
    QFile file(QStringLiteral(":/i18n/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    return file.readAll();
}

CatalogueStore::CatalogueStore()
    : CatalogueStore(&CatalogueStore::readBuiltIn) {}

CatalogueStore::CatalogueStore(Reader reader)
    : reader_(std::move(reader)) {}

CatalogueStore& CatalogueStore::shared() {
    static CatalogueStore store;
    return store;
}

std::shared_ptr<const Catalogue> CatalogueStore::english() {
    auto catalogue = load(AppLocale::en);
    if (!catalogue)
        qFatal("cannot load the English catalogue: %s", qUtf8Printable(catalogue.error()));
    return *catalogue;
}

std::expected<std::shared_ptr<const Catalogue>, QString> CatalogueStore::load(AppLocale locale) {
    // The enum value is the index, so the values must run from zero without gaps, up to the size
    // of allAppLocales.
    auto& slot = loaded_[static_cast<std::size_t>(locale)];
    if (slot)
        return slot;
    const QString fileName = localeTag(locale) + QStringLiteral(".json");
    const auto bytes = reader_(fileName);
    if (!bytes)
        return std::unexpected(fileName + QStringLiteral(": ") + bytes.error());
    auto catalogue = Catalogue::parse(*bytes, pluralTag(locale));
    if (!catalogue)
        return std::unexpected(fileName + QStringLiteral(": ") + catalogue.error());
    static const Logger logger(QStringLiteral("CatalogueStore"));
    // Issues do not fail the load, and they are logged once per successful load, since later calls
    // return from the filled slot.
    for (const QString& issue : (*catalogue)->issues())
        logger.warning(fileName + QStringLiteral(": ") + issue);
    slot = *catalogue;
    return slot;
}

std::expected<std::shared_ptr<const Translations>, QString> CatalogueStore::build(AppLocale locale) {
    // English has no other language to lay over it, so the first argument is null.
    if (locale == AppLocale::en)
        return std::make_shared<const Translations>(nullptr, english());
    auto language = load(locale);
    if (!language)
        return std::unexpected(language.error());
    return std::make_shared<const Translations>(*language, english());
}

} // namespace zelno
