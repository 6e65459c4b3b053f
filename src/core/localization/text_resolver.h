#pragma once

#include "core/localization/catalogue.h"
#include "core/localization/flat_value.h"
#include "core/localization/text_map.h"
#include "core/localization/text_span.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

namespace zelno {

// Reads the texts of one language with English behind it: an entry comes from the language's catalogue when it has
// one (an empty text included), else from English. Links are read the same way at every use, so a linked text
// follows the language of the catalogue it is read in. A cheap value: the operations that the dotted lookup hands
// out keep a copy, so they stay usable after the catalogue root that gave them is gone.
class TextResolver {
public:
    using Param = std::pair<QStringView, QString>;
    using Builder = std::pair<QStringView, const SpanBuilder*>;
    using MapEntry = std::pair<QStringView, TextId>;

    // A null language reads English alone.
    TextResolver(std::shared_ptr<const Catalogue> language, std::shared_ptr<const Catalogue> english);

    // Plain, linked and map-entry keys.
    QString text(TextId id) const;
    QString format(TextId id, std::initializer_list<Param> params) const { return format(id, std::span(params)); }
    QString format(TextId id, std::span<const Param> params) const;
    QString plural(TextId id, qint64 n) const;
    TextSpan rich(TextId id, std::initializer_list<Builder> builders) const { return rich(id, std::span(builders)); }
    TextSpan rich(TextId id, std::span<const Builder> builders) const;
    TextMap map(std::initializer_list<MapEntry> entries) const;

    FlatValue find(QStringView dottedKey) const;
    // As find, with the operations applied to the given parameters (plural: "n"; rich: the plain text); a null text
    // for a key the catalogue does not hold.
    QString lookup(QStringView dottedKey, const QHash<QString, QString>& params) const;

    const std::shared_ptr<const Catalogue>& language() const { return language_; }
    const std::shared_ptr<const Catalogue>& english() const { return english_; }

private:
    struct Found {
        const CatalogueEntry* entry = nullptr;
        const Catalogue* catalogue = nullptr;
    };

    Found entry(TextId id) const;
    QString render(const TextTemplate& text, std::span<const Param> params) const;
    QString pluralOf(TextId id, std::optional<qint64> n) const;

    std::shared_ptr<const Catalogue> language_;
    std::shared_ptr<const Catalogue> english_;
};

} // namespace zelno
