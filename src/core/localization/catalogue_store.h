#pragma once

#include "core/localization/app_locale.h"
#include "core/localization/catalogue.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <expected>
#include <functional>
#include <memory>

namespace zelno {

class Translations;

// Loads each language's catalogue from the built-in files on first use and keeps it; an English user never loads the
// others. Used on the UI thread only.
class CatalogueStore {
public:
    // Reads one file by name ("pt_BR.json").
    using Reader = std::function<std::expected<QByteArray, QString>(const QString& fileName)>;

    // Reads the files compiled into the application.
    CatalogueStore();
    explicit CatalogueStore(Reader reader);

    static CatalogueStore& shared();
    // The reader of the files compiled into the application.
    static std::expected<QByteArray, QString> readBuiltIn(const QString& fileName);

    // The English catalogue; it is built in and checked by the tests, so failing to read it is fatal.
    std::shared_ptr<const Catalogue> english();
    // Fails with the reason when the file cannot be read or is no JSON object; a failure is not kept, so a later call
    // reads again.
    std::expected<std::shared_ptr<const Catalogue>, QString> load(AppLocale locale);
    // The catalogue root of a language: English at once, any other language after loading its catalogue.
    std::expected<std::shared_ptr<const Translations>, QString> build(AppLocale locale);

private:
    Reader reader_;
    std::array<std::shared_ptr<const Catalogue>, allAppLocales.size()> loaded_;
};

} // namespace zelno
