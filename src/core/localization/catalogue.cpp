/*
 * Reads a catalogue of texts from JSON into a table with one slot for each key, collecting
 * problems as it goes. Catalogue::parse fails only when the input is no JSON object; otherwise
 * CatalogueParser walks the tree, joins member names into dotted paths and picks a handler by the
 * shape of each value. The handlers compare kind and parameters with textKeyInfo, split texts
 * through parseText and store the result. Apart from the order of map entries, a failed check
 * leaves the entry unstored and an issue under its path.
 */
#include "core/localization/catalogue.h"

#include "core/localization/plural_rules.h"

#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

// The names carry their article because issues place them after "is" and "not".
QString kindName(TextKind kind) {
    switch (kind) {
    case TextKind::text:
        return QStringLiteral("a text");
    case TextKind::parameterised:
        return QStringLiteral("a parameterised text");
    case TextKind::plural:
        return QStringLiteral("a plural text");
    case TextKind::rich:
        return QStringLiteral("a rich text");
    case TextKind::linked:
        return QStringLiteral("a linked text");
    case TextKind::mapEntry:
        return QStringLiteral("a map entry");
    }
    return {};
}

QSet<QString> namesOf(std::span<const QStringView> params) {
    QSet<QString> names;
    for (QStringView name : params)
        names.insert(name.toString());
    return names;
}

bool isIdentifier(QStringView name) {
    if (name.isEmpty() || name.front().isDigit())
        return false;
    // isLetterOrNumber accepts letters of other scripts too, hence the bound of 128: "n_1" passes,
    // "é" does not.
    return std::ranges::all_of(name, [](QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); });
}

// A split text with what its callers check: the distinct parameter names and whether a link
// occurs.
struct ParsedText {
    TextTemplate text;
    QSet<QString> params;
    bool linked = false;
};

} // namespace

// Writes into the catalogue it refers to while it walks, so the catalogue must outlive it.
class CatalogueParser {
public:
    explicit CatalogueParser(Catalogue& catalogue)
        : catalogue_(catalogue) {}

    // `path` is the object's own path and is empty for the root, so "open" inside "menu" is looked
    // up as "menu.open".
    void node(const Json& object, const QString& path) {
        for (const auto& [name, value] : object.items()) {
            const QString member = QString::fromStdString(name);
            const QString full = path.isEmpty() ? member : path + u'.' + member;
            if (member.startsWith(u'@')) {
                // A name with a leading "@" is not treated as a key. "@lookupOnly" is accepted
                // without looking at its value.
                if (member != u"@lookupOnly")
                    issue(path, QStringLiteral("unknown directive ") + member);
            } else if (value.is_string()) {
                text(value, full);
            } else if (value.is_object() && value.size() == 1 && value.contains("@plural")) {
                // A directive counts only as the sole member of its object. Beside other members
                // it falls through to the plain object branch and ends as an issue.
                plural(value["@plural"], full);
            } else if (value.is_object() && value.size() == 1 && value.contains("@rich")) {
                rich(value["@rich"], full);
            } else if (value.is_object() && value.size() == 1 && value.contains("@map")) {
                map(value["@map"], full);
            } else if (value.is_object()) {
                // An object where English has an entry is reported once here instead of member by
                // member.
                if (const auto id = findTextKey(full))
                    issue(full,
                          QStringLiteral("is ") + kindName(textKeyInfo(*id).kind) + QStringLiteral(", not a node"));
                else
                    node(value, full);
            } else {
                issue(full, QStringLiteral("holds a value of no entry kind"));
            }
        }
    }

private:
    // The key at a path, when the file gives it the kind it has in English.
    std::optional<TextId> key(const QString& path, TextKind found) {
        // Both failures leave their own issue, so callers simply stop when there is no key.
        const auto id = findTextKey(path);
        if (!id) {
            issue(path, QStringLiteral("is no key"));
            return std::nullopt;
        }
        const TextKind expected = textKeyInfo(*id).kind;
        if (expected != found) {
            issue(path, QStringLiteral("is ") + kindName(expected) + QStringLiteral(", not ") + kindName(found));
            return std::nullopt;
        }
        return id;
    }

    // Splits a text into fixed pieces, parameters and links.
    std::optional<ParsedText> parseText(const Json& value, const QString& path) {
        if (!value.is_string()) {
            issue(path, QStringLiteral("must be a text"));
            return std::nullopt;
        }
        const QString source = QString::fromStdString(value.get<std::string>());
        ParsedText parsed;
        QString literal;
        // Ends the current run of fixed characters as one piece, and std::exchange empties the
        // buffer for the next run. It has to run before a link or parameter is added, or the
        // pieces would be out of order.
        auto flush = [&] {
            if (!literal.isEmpty())
                parsed.text.pieces.push_back({TextPiece::Kind::literal, std::exchange(literal, {}), {}});
        };
        for (qsizetype i = 0; i < source.size();) {
            const QStringView rest = QStringView(source).mid(i);
            // Doubled braces are tested before single ones, which would open a parameter: "{{n}}"
            // yields the literal "{n}".
            if (rest.startsWith(u"{{") || rest.startsWith(u"}}")) {
                literal += rest.front();
                i += 2;
            } else if (rest.startsWith(u"@{") || rest.startsWith(u'{')) {
                const bool link = rest.startsWith(u'@');
                // In "Hi {name}!" the brace is at 3, so start is 4, end is 8 and reading goes on
                // at 9. A link's "@{" is one character longer.
                const qsizetype start = i + (link ? 2 : 1);
                const qsizetype end = source.indexOf(u'}', start);
                if (end < 0) {
                    issue(path, QStringLiteral("has an unclosed brace"));
                    return std::nullopt;
                }
                const QString name = source.mid(start, end - start);
                flush();
                if (link) {
                    const auto target = findTextKey(name);
                    // A text that itself contains a link has the kind linked and is refused as a
                    // target, which rules out chains and cycles of links.
                    if (!target || textKeyInfo(*target).kind != TextKind::text) {
                        issue(path, QStringLiteral("links ") + name + QStringLiteral(", which is no plain text"));
                        return std::nullopt;
                    }
                    parsed.text.pieces.push_back({TextPiece::Kind::link, {}, *target});
                    parsed.linked = true;
                } else {
                    if (!isIdentifier(name)) {
                        issue(path, QStringLiteral("has a bad parameter name ") + name);
                        return std::nullopt;
                    }
                    parsed.text.pieces.push_back({TextPiece::Kind::parameter, name, {}});
                    parsed.params.insert(name);
                }
                i = end + 1;
            } else if (rest.front() == u'}') {
                issue(path, QStringLiteral("has an unpaired closing brace"));
                return std::nullopt;
            } else {
                literal += rest.front();
                ++i;
            }
        }
        flush();
        // An empty source gets one empty literal, so a parsed text has at least one piece.
        if (parsed.text.pieces.empty())
            parsed.text.pieces.push_back({TextPiece::Kind::literal, QStringLiteral(""), {}});
        return parsed;
    }

    // Derives the kind from the content and has key compare it with English. A translation that
    // loses its only parameter is therefore reported as the wrong kind and not as having other
    // parameters.
    void text(const Json& value, const QString& path) {
        auto parsed = parseText(value, path);
        if (!parsed)
            return;
        // Must come before the choice of kind, which looks at links first and would pass such a
        // text as linked.
        if (parsed->linked && !parsed->params.isEmpty()) {
            issue(path, QStringLiteral("is both linked and parameterised"));
            return;
        }
        const TextKind found = parsed->linked             ? TextKind::linked
                               : parsed->params.isEmpty() ? TextKind::text
                                                          : TextKind::parameterised;
        const auto id = key(path, found);
        if (!id)
            return;
        // Compared as sets: a translation may reorder or repeat parameters, but it must use each
        // English one and add none.
        if (parsed->params != namesOf(textKeyInfo(*id).params)) {
            issue(path, QStringLiteral("takes other parameters than in English"));
            return;
        }
        store(*id, std::move(parsed->text));
    }

    // The entry is built aside and stored only after each given form has passed, so one bad form
    // drops the whole plural. Only "other" is required; other missing categories are not reported.
    void plural(const Json& forms, const QString& path) {
        const auto id = key(path, TextKind::plural);
        if (!id)
            return;
        if (!forms.is_object() || !forms.contains("other")) {
            issue(path, QStringLiteral("needs an other form"));
            return;
        }
        PluralEntry entry;
        for (const auto& [name, form] : forms.items()) {
            const QString formPath = path + u'.' + QString::fromStdString(name);
            const auto category = pluralCategoryFromName(QString::fromStdString(name));
            if (!category) {
                issue(formPath, QStringLiteral("is no plural category"));
                return;
            }
            auto parsed = parseText(form, formPath);
            if (!parsed)
                return;
            // Taking "n" out of the set leaves nothing both for "{n} files" and for "one file", so
            // a form may omit the number.
            if (parsed->linked || !(parsed->params - QSet<QString>{QStringLiteral("n")}).isEmpty()) {
                issue(formPath, QStringLiteral("may hold only {n}"));
                return;
            }
            entry.forms[static_cast<std::size_t>(*category)] = std::move(parsed->text);
        }
        store(*id, std::move(entry));
    }

    // A piece is either a bare text or an object with one member, whose name is the builder and
    // whose value is the text. As with plurals, one bad piece drops the whole entry.
    void rich(const Json& pieces, const QString& path) {
        const auto id = key(path, TextKind::rich);
        if (!id)
            return;
        if (!pieces.is_array()) {
            issue(path, QStringLiteral("must be a list of pieces"));
            return;
        }
        RichEntry entry;
        QSet<QString> builders;
        for (const Json& piece : pieces) {
            RichPiece rich;
            const Json* text = &piece;
            // Any other shape leaves `text` at the piece itself; unless that is a string,
            // parseText reports it.
            if (piece.is_object() && piece.size() == 1) {
                rich.builder = QString::fromStdString(piece.begin().key());
                text = &piece.begin().value();
                // Repeats are caught here because the comparison of sets after the loop cannot see
                // them.
                if (builders.contains(rich.builder)) {
                    issue(path, QStringLiteral("uses ") + rich.builder + QStringLiteral(" twice"));
                    return;
                }
                builders.insert(rich.builder);
            }
            auto parsed = parseText(*text, path);
            if (!parsed)
                return;
            // Only parameters are refused; a piece may still link to a plain text.
            if (!parsed->params.isEmpty()) {
                issue(path, QStringLiteral("has a parameter in a piece"));
                return;
            }
            rich.text = std::move(parsed->text);
            entry.pieces.push_back(std::move(rich));
        }
        if (builders != namesOf(textKeyInfo(*id).params)) {
            issue(path, QStringLiteral("takes other builders than in English"));
            return;
        }
        store(*id, std::move(entry));
    }

    // Each map entry has a key and a slot of its own, so a bad one is skipped and the rest are
    // still stored, unlike the forms of a plural.
    void map(const Json& entries, const QString& path) {
        if (!entries.is_object()) {
            issue(path, QStringLiteral("must map entry keys to texts"));
            return;
        }
        std::optional<TextId> previous;
        for (const auto& [name, value] : entries.items()) {
            const QString entryPath = path + u'.' + QString::fromStdString(name);
            auto parsed = parseText(value, entryPath);
            if (!parsed)
                continue;
            if (parsed->linked || !parsed->params.isEmpty()) {
                issue(entryPath, QStringLiteral("must be a plain text"));
                continue;
            }
            const auto id = key(entryPath, TextKind::mapEntry);
            if (!id)
                continue;
            // The order of TextId values stands for the English order, and ordered_json keeps the
            // order of the input. A misplaced entry is reported yet stored, and the next one is
            // compared with it: ids 3, 1, 2 give a single issue, at 1.
            if (previous && *previous > *id)
                issue(entryPath, QStringLiteral("is out of the English order"));
            previous = id;
            store(*id, std::move(parsed->text));
        }
    }

    void store(TextId id, CatalogueEntry entry) {
        catalogue_.entries_[static_cast<std::size_t>(id)] = std::move(entry);
    }

    // Issues read like "menu.open: is no key".
    void issue(const QString& path, const QString& problem) {
        catalogue_.issues_ << path + QStringLiteral(": ") + problem;
    }

    Catalogue& catalogue_;
};

// Creates all slots up front, empty, because store and entry index them by the number of a TextId
// and do not grow the table.
Catalogue::Catalogue(QString pluralTag)
    : pluralTag_(std::move(pluralTag))
    , entries_(textKeyTable().size()) {}

std::expected<std::shared_ptr<const Catalogue>, QString> Catalogue::parse(const QByteArray& json,
                                                                          const QString& pluralTag) {
    // The last two arguments mean no callback and no exceptions, so malformed input comes back as
    // a discarded value.
    const Json document = Json::parse(json.cbegin(), json.cend(), nullptr, false);
    if (document.is_discarded())
        return std::unexpected(QStringLiteral("not valid JSON"));
    if (!document.is_object())
        return std::unexpected(QStringLiteral("not a JSON object"));
    // Filled through this pointer and then handed out as a pointer to const, so callers cannot
    // change the catalogue through it.
    std::shared_ptr<Catalogue> catalogue(new Catalogue(pluralTag));
    CatalogueParser(*catalogue).node(document, {});
    return catalogue;
}

// Null means that the key has no stored entry. Otherwise the pointer leads into this catalogue and
// is valid only while the catalogue lives.
const CatalogueEntry* Catalogue::entry(TextId id) const {
    const auto& slot = entries_[static_cast<std::size_t>(id)];
    return slot ? &*slot : nullptr;
}

qsizetype Catalogue::entryCount() const {
    return std::ranges::count_if(entries_, [](const auto& slot) { return slot.has_value(); });
}

} // namespace zelno
