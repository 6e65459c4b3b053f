#pragma once

#include "core/localization/catalogue_entry.h"
#include "core/localization/text_key_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <expected>
#include <memory>
#include <vector>

namespace zelno {

// The texts of one language, parsed from its JSON file. The file nests objects by key path (a node is an object)
// and writes each entry by its kind:
//   text            "Zel VPN"
//   parameterised   "Delay: {delay}ms"                               (a named parameter in braces)
//   linked          "A new version of @{common.appTitle} is available."  (a plain text, read at every use)
//   plural          {"@plural": {"zero": "", "one": "{n} day", "other": "{n} days"}}
//   rich            {"@rich": ["By continuing you agree to ", {"tap": "@{pages.about.termsAndConditions}"}]}
//   map             {"@map": {"": "All", "tls": "TLS"}}                (entries in order, each a key "map.entry")
// "{{" and "}}" stand for literal braces. In the English file a node's "@lookupOnly" lists the members that get no
// typed accessor; the other files leave it out. An entry that does not fit the English key table (unknown key,
// other kind, other parameters, a link to no plain text, entries out of order) is left out and noted in issues(),
// so that the key falls back to English.
class Catalogue {
public:
    // Fails only when the file is no JSON object.
    static std::expected<std::shared_ptr<const Catalogue>, QString> parse(const QByteArray& json,
                                                                          const QString& pluralTag);

    // Null where the language lacks the key. An empty text is an entry like any other.
    const CatalogueEntry* entry(TextId id) const;
    const QString& pluralTag() const { return pluralTag_; }
    qsizetype entryCount() const;
    const QStringList& issues() const { return issues_; }

private:
    explicit Catalogue(QString pluralTag);

    QString pluralTag_;
    std::vector<std::optional<CatalogueEntry>> entries_;
    QStringList issues_;

    friend class CatalogueParser;
};

} // namespace zelno
