#pragma once

#include "core/localization/catalogue.h"
#include "core/localization/flat_value.h"
#include "core/localization/text_arg.h"
#include "core/localization/text_lookup.h"
#include "core/localization/text_map.h"
#include "core/localization/text_resolver.h"
#include "core/localization/text_span.h"

#include <QtGlobal>
#include <memory>

namespace zelno {

// What every catalogue root has besides its typed sections (generated in Translations): the lookup by dotted key.
class TranslationsBase : public TextLookup {
public:
    Q_DISABLE_COPY_MOVE(TranslationsBase)

    // A text for plain, linked and map-entry keys, an operation for parameterised, plural and rich keys, nothing for
    // anything else (node paths and map paths included). The language's own entry first, then English.
    FlatValue operator[](QStringView dottedKey) const { return texts_.find(dottedKey); }

    QString text(const QString& dottedKey, const QHash<QString, QString>& params = {}) const override;

    const TextResolver& texts() const { return texts_; }

protected:
    // English, parsed from the built-in file on first use.
    TranslationsBase();
    TranslationsBase(std::shared_ptr<const Catalogue> language, std::shared_ptr<const Catalogue> english);
    ~TranslationsBase() override = default;

private:
    TextResolver texts_;
};

} // namespace zelno
