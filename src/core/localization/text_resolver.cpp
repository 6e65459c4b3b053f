/*
 * Turns a key into finished text in two steps: entry() picks the catalogue that answers for the
 * key, then the caller checks that the entry has the shape it needs and passes its templates to
 * render(). An entry of another shape gives an empty result, not an error. The typed calls start
 * from a TextId, while find() and lookup() start from a dotted string and branch on the key's
 * kind. find() returns operations to run later, lookup() runs them at once.
 */
#include "core/localization/text_resolver.h"

#include "core/localization/plural_rules.h"

#include <algorithm>
#include <vector>

namespace zelno {

namespace {

// The names in the result are views into the hash's keys, so the hash must outlive it; the values
// are copies.
std::vector<TextResolver::Param> paramsOf(const QHash<QString, QString>& params) {
    std::vector<TextResolver::Param> result;
    result.reserve(static_cast<std::size_t>(params.size()));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        result.emplace_back(it.key(), it.value());
    return result;
}

} // namespace

TextResolver::TextResolver(std::shared_ptr<const Catalogue> language, std::shared_ptr<const Catalogue> english)
    : language_(std::move(language))
    , english_(std::move(english)) {}

TextResolver::Found TextResolver::entry(TextId id) const {
    if (language_) {
        // Only a missing entry leads to English. An entry of the wrong shape is still returned,
        // and the caller then gives an empty text.
        if (const CatalogueEntry* own = language_->entry(id))
            return {own, language_.get()};
    }
    // English is read without a null check, so it must be set.
    return {english_->entry(id), english_.get()};
}

QString TextResolver::render(const TextTemplate& text, std::span<const Param> params) const {
    if (text.isConstant())
        return text.pieces.front().text;
    QString result;
    for (const TextPiece& piece : text.pieces) {
        switch (piece.kind) {
        case TextPiece::Kind::literal:
            result += piece.text;
            break;
        case TextPiece::Kind::link:
            // A link restarts at text(), language first, and gets none of the caller's parameters.
            // A target that is not a TextTemplate adds nothing. The recursion relies on links that
            // form no cycle.
            result += this->text(piece.link);
            break;
        case TextPiece::Kind::parameter: {
            const auto given = std::ranges::find(params, QStringView(piece.text), &Param::first);
            // A parameter that the caller left out stays visible instead of vanishing from the sentence.
            if (given != params.end())
                result += given->second;
            else
                result += QLatin1Char('{') + piece.text + QLatin1Char('}');
            break;
        }
        }
    }
    return result;
}

QString TextResolver::text(TextId id) const {
    const Found found = entry(id);
    const auto* text = found.entry ? std::get_if<TextTemplate>(found.entry) : nullptr;
    return text ? render(*text, {}) : QString();
}

QString TextResolver::format(TextId id, std::span<const Param> params) const {
    const Found found = entry(id);
    const auto* text = found.entry ? std::get_if<TextTemplate>(found.entry) : nullptr;
    return text ? render(*text, params) : QString();
}

QString TextResolver::plural(TextId id, qint64 n) const {
    return pluralOf(id, n);
}

// Without a number the form for "other" is chosen.
QString TextResolver::pluralOf(TextId id, std::optional<qint64> n) const {
    const Found found = entry(id);
    const auto* forms = found.entry ? std::get_if<PluralEntry>(found.entry) : nullptr;
    if (!forms)
        return {};
    // The rule of the catalogue the forms come from: English forms follow English grammar.
    const QString& tag = found.catalogue->pluralTag();
    std::optional<PluralCategory> category = n ? pluralCategory(tag, *n) : PluralCategory::other;
    // A language need not fill in each form: while the chosen one is absent, the rule names the
    // next category to try, until a form is found or no category is left.
    while (category && !forms->forms[static_cast<std::size_t>(*category)])
        category = fallbackCategory(tag, *category);
    if (!category)
        return {};
    const TextTemplate& form = *forms->forms[static_cast<std::size_t>(*category)];
    // No count is passed here, so a "{n}" in the form stays visible.
    if (!n)
        return render(form, {});
    // A named local, because the span only points at it while render() runs. The number is written
    // as plain digits without grouping, 1234 as "1234".
    const Param count{u"n", QString::number(*n)};
    return render(form, std::span(&count, 1));
}

TextSpan TextResolver::rich(TextId id, std::span<const Builder> builders) const {
    const Found found = entry(id);
    const auto* rich = found.entry ? std::get_if<RichEntry>(found.entry) : nullptr;
    TextSpan result;
    if (!rich)
        return result;
    for (const RichPiece& piece : rich->pieces) {
        // Pieces are rendered without parameters, so a placeholder inside a rich text stays as
        // "{name}".
        const QString text = render(piece.text, {});
        const auto builder = piece.builder.isEmpty()
                                 ? builders.end()
                                 : std::ranges::find(builders, QStringView(piece.builder), &Builder::first);
        // An unknown name, a null pointer and an empty function all end in a plain span, so the
        // words stay in the sentence even when the screen gives no builder for them.
        if (builder != builders.end() && builder->second && *builder->second)
            result.children.push_back((*builder->second)(text));
        else
            result.children.push_back(TextSpan{text, {}, {}});
    }
    return result;
}

TextMap TextResolver::map(std::initializer_list<MapEntry> entries) const {
    QList<TextMap::Entry> result;
    result.reserve(static_cast<qsizetype>(entries.size()));
    // A key whose text cannot be read keeps its place with an empty text.
    for (const auto& [key, id] : entries)
        result.append({key.toString(), text(id)});
    return TextMap(std::move(result));
}

FlatValue TextResolver::find(QStringView dottedKey) const {
    const auto id = findTextKey(dottedKey);
    if (!id)
        return std::monostate{};
    switch (textKeyInfo(*id).kind) {
    case TextKind::text:
    case TextKind::linked:
    case TextKind::mapEntry:
        return text(*id);
    case TextKind::parameterised:
        return ParameterisedText([self = *this, id = *id](const QHash<QString, QString>& params) {
            // The temporary vector lives until the end of the full expression, which covers the
            // format() call that reads it through the span.
            return self.format(id, std::span<const Param>(paramsOf(params)));
        });
    case TextKind::plural:
        return PluralText([self = *this, id = *id](qint64 n) { return self.plural(id, n); });
    case TextKind::rich:
        return RichText([self = *this, id = *id](const QHash<QString, SpanBuilder>& builders) {
            std::vector<Builder> named;
            // Names and builder pointers refer into the caller's hash, which is enough because
            // rich() uses them only during this call.
            for (auto it = builders.cbegin(); it != builders.cend(); ++it)
                named.emplace_back(it.key(), &it.value());
            return self.rich(id, std::span<const Builder>(named));
        });
    }
    return std::monostate{};
}

QString TextResolver::lookup(QStringView dottedKey, const QHash<QString, QString>& params) const {
    const auto id = findTextKey(dottedKey);
    if (!id)
        return {};
    switch (textKeyInfo(*id).kind) {
    case TextKind::text:
    case TextKind::linked:
    case TextKind::mapEntry:
        return text(*id);
    case TextKind::parameterised:
        return format(*id, std::span<const Param>(paramsOf(params)));
    case TextKind::plural: {
        bool ok = false;
        // A missing or non-integer "n" leaves ok false: "3" selects the form for 3, while "3.5" or
        // no value selects "other" with "{n}" left visible.
        const qint64 n = params.value(QStringLiteral("n")).toLongLong(&ok);
        return pluralOf(*id, ok ? std::optional(n) : std::nullopt);
    }
    case TextKind::rich:
        // With no builders each piece becomes a plain span, and plainText() joins them in order.
        return rich(*id, std::span<const Builder>()).plainText();
    }
    return {};
}

} // namespace zelno
