/*
 * Keeps one JSON value editable as a tree of foldable rows and as text, with a search over member
 * keys and string members. The rows are a flat pre-order list of pointers into the value, so a
 * tree edit changes the value under the shared lock, raises its version, lays out the affected
 * rows again and schedules a delayed report. Typed text is read on a worker after a delay and
 * taken on the UI thread if it is still the latest. The version also tells whether rows prepared
 * ahead still fit the value.
 */
#include "features/profile/model/json_editor_model.h"

#include "core/utils/bounded_json.h"
#include "features/profile/model/json_editor_templates.h"
#include "features/profile/model/profile_json.h"

#include <QRegularExpression>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

// The first element of a path, standing for the whole value. It is not a member of the JSON, so
// the path [config, dns] means the value's own member dns.
const std::string kRootKey = "config";
// select() adds a new member under this key, and row() marks a row with this key as starting in
// edit mode so that it can be renamed at once.
const std::string kNewKey = "new_key_added";
const QString kDelete = QStringLiteral("delete");
const QStringList kNewEntryValues = {"string", "num", "bool", "map", "list"};

void appendElement(std::string& out, const JsonPathElement& element) {
    if (const auto* key = std::get_if<std::string>(&element))
        out += *key;
    else
        out += std::to_string(std::get<std::size_t>(element));
}

// Invalid UTF-8 in a string is written as the replacement character; nlohmann's default handler
// would throw instead. An indent of -1 puts everything on one line.
std::string dump(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Writes JSON with two spaces per level. An object or list writes its own leading indent, the
// caller adds the line break after each child, and `last` decides whether a comma follows.
void appendFormatted(std::string& out, const Json& value, int depth, bool last) {
    const std::string outer(2 * depth, ' ');
    const std::string inner(2 * depth + 2, ' ');
    if (value.is_object()) {
        out += outer + "{\n";
        std::size_t position = 0;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            // Dumping the key as a JSON string adds the quotes and escapes what needs escaping.
            out += inner + dump(Json(key)) + ": ";
            appendFormatted(out, member, depth + 1, ++position == value.size());
            out += '\n';
        }
        out += outer + '}';
    } else if (value.is_array()) {
        out += outer + "[\n";
        std::size_t position = 0;
        for (const Json& item : value) {
            // Just a scalar is indented here: a nested object or list starts with its own indent
            // at depth + 1, which is as wide as `inner`, and would otherwise be indented twice.
            if (!item.is_structured())
                out += inner;
            appendFormatted(out, item, depth + 1, ++position == value.size());
            out += '\n';
        }
        out += outer + ']';
    } else {
        out += dump(value);
    }
    if (!last)
        out += ',';
}

// Builds the unquoted form shown in rows and summaries, which is not JSON: {"a":["x",1]} becomes
// {a: [x, 1]}.
void appendTextForm(std::string& out, const Json& value) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!std::exchange(first, false))
                out += ", ";
            out += key + ": ";
            appendTextForm(out, member);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (!std::exchange(first, false))
                out += ", ";
            appendTextForm(out, item);
        }
        out += ']';
    } else if (value.is_string()) {
        out += value.get_ref<const std::string&>();
    } else {
        out += dump(value);
    }
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive containment; ASCII texts (nearly every key and value of a configuration) skip the conversion to
// UTF-16 that the general case needs.
class Matcher {
public:
    // The needle is lowered once here and kept in both encodings, so that matching thousands of
    // keys does not convert it again for each.
    explicit Matcher(const QString& text)
        : m_needle(text.toLower())
        , m_utf8(m_needle.toStdString()) {}

    bool matches(const std::string& text) const {
        if (isAscii(text)) {
            // The needle is already lower case, so just the bytes of the text are folded: "TLS"
            // was stored as "tls" and is found in "MyTls". A needle with non-ASCII bytes finds
            // nothing in an ASCII text.
            return std::search(text.begin(), text.end(), m_utf8.begin(), m_utf8.end(),
                               [](char a, char b) { return asciiLower(a) == b; }) != text.end();
        }
        return QString::fromStdString(text).toLower().contains(m_needle);
    }

private:
    QString m_needle;
    std::string m_utf8;
};

// Expects digits without a sign or a 0x prefix. The magnitude is read before the sign is applied,
// so the range is 9223372036854775807 either way, and anything beyond it gives nullopt.
std::optional<qint64> signedInteger(const QString& digits, int base, bool negative) {
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

// The unfolded set holds hashes of path keys: "Expand All" over 20,000 outbounds adds some 100,000 keys, and texts
// would each cost an allocation there and at every lookup.
std::size_t keyHash(std::string_view pathKey) {
    return std::hash<std::string_view>{}(pathKey);
}

// The rows of a value with everything unfolded, and how many of them are objects or lists.
struct Extent {
    std::size_t rows = 0;
    std::size_t containers = 0;
};

// Counts the value itself too: {"a":[1,2]} has 4 rows and 2 containers. The counts let the row
// list and the unfolded set reserve their memory in one go.
void measure(const Json& value, Extent& extent) {
    ++extent.rows;
    if (!value.is_structured())
        return;
    ++extent.containers;
    for (const Json& child : value)
        measure(child, extent);
}

// Line and column, from 1, of the character at byte `index` of `bytes`; an index past the end is the place after
// the last character.
JsonEditorModel::TextPosition positionOfByte(const std::string& bytes, std::size_t index) {
    index = std::min(index, bytes.size());
    const std::string_view before(bytes.data(), index);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    // The column counts UTF-16 units, as QString does, so a letter that takes two bytes in UTF-8
    // is still one column.
    const auto column = QString::fromUtf8(before.substr(lineStart)).size() + 1;
    return {static_cast<int>(line), static_cast<int>(column)};
}

struct TextRead {
    std::optional<Json> value;
    // Where the text stops being JSON, when the parser names a place.
    std::optional<JsonEditorModel::TextPosition> errorAt;
};

// A missing value means that the text was refused. The place is set just when the parser's reason
// starts with a byte count; for other reasons both members stay empty.
TextRead readJson(const QString& text) {
    const std::string bytes = text.toStdString();
    auto parsed = parseBoundedJson<Json>(bytes);
    if (parsed)
        return {std::move(*parsed), std::nullopt};
    // The parser counts the bytes it read, the offending one included.
    static constexpr std::string_view kAtByte = "at byte ";
    const std::string& reason = parsed.error();
    if (!reason.starts_with(kAtByte))
        return {};
    // A reason starting with "at byte 5" leads to index 4. A count of 0 stays 0, because
    // subtracting from an unsigned zero would wrap round to a huge index.
    const std::size_t read = std::stoull(reason.substr(kAtByte.size()));
    return {std::nullopt, positionOfByte(bytes, read > 0 ? read - 1 : 0)};
}

// The path must not be empty. The callers check for at least two elements first, so the result
// still holds the root.
JsonPath parentOf(const JsonPath& path) {
    return JsonPath(path.begin(), path.end() - 1);
}

} // namespace

// Gives for example "[config, outbounds, 0]". appendRows() builds the same text piece by piece,
// and the two must agree to the character, because hashes of both are looked up in one unfolded
// set.
QString jsonPathKey(const JsonPath& path) {
    std::string key = "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            key += ", ";
        appendElement(key, path[i]);
    }
    key += ']';
    return QString::fromStdString(key);
}

// List indexes are left out, so [config, outbounds, 0, tls] gives "config.outbounds.tls" and one
// template path fits the items of a list alike.
QString jsonDottedPath(const JsonPath& path) {
    std::string dotted;
    for (const JsonPathElement& element : path) {
        if (const auto* key = std::get_if<std::string>(&element)) {
            if (!dotted.empty())
                dotted += '.';
            dotted += *key;
        }
    }
    return QString::fromStdString(dotted);
}

// Returns the value as it stands at the time of the call, which may be later than the edit that
// was reported. The lock keeps an edit from changing the value halfway through the copy. Sharing
// the ownership lets a holder copy even after the model is gone.
nlohmann::ordered_json JsonEditorModel::EditedValue::copy() const {
    const std::lock_guard lock(m_shared->editing);
    return m_shared->value;
}

// m_data refers to the value inside m_shared, so edits through it are what the workers and
// EditedValue see. No lock is needed while filling it, since no worker knows of m_shared until
// prepareRows() runs as the last step.
JsonEditorModel::JsonEditorModel(Json data, std::function<void(EditedValue)> onChanged, Options options)
    : m_shared(std::make_shared<EditedValue::Shared>())
    , m_data(m_shared->value)
    , m_onChanged(std::move(onChanged))
    , m_options(std::move(options)) {
    m_data = std::move(data);
    m_expanded->insert(keyHash("[" + kRootKey + "]"));
    for (const auto& keys : m_options.expandedObjects) {
        std::string key = "[" + kRootKey;
        // Each prefix of the path is unfolded as well, because a row shows up just when all its
        // ancestors are unfolded: {"route", "rules"} unfolds [config, route] and then [config,
        // route, rules].
        for (const std::string& element : keys) {
            key += ", " + element;
            m_expanded->insert(keyHash(key + "]"));
        }
    }
    prepareRows();
}

void JsonEditorModel::setRowsChangedHandler(std::function<void(RowsChange)> handler) {
    m_rowsChanged = std::move(handler);
}

void JsonEditorModel::setStateChangedHandler(std::function<void()> handler) {
    m_stateChanged = std::move(handler);
}

// ---------------------------------------------------------------- rows

JsonEditorModel::ExpandedSet& JsonEditorModel::expandedForChange() {
    // Copies the set first when someone else holds it. readTextOffThread() hands it to a worker,
    // which must not see it change, and takeText() compares the pointers to learn whether the
    // folding is still the one the worker used.
    if (m_expanded.use_count() > 1)
        m_expanded = std::make_shared<ExpandedSet>(*m_expanded);
    return *m_expanded;
}

void JsonEditorModel::appendRows(std::vector<Node>& rows, const Json& value, const std::string* key, std::size_t index,
                                 int depth, int parent, std::string& pathKey, const ExpandedSet& expanded,
                                 ExpandedSet* unfolding) {
    // Appends the row of `value` and, where it is unfolded, its descendants in pre-order. `end` is
    // one past the last row of the subtree: {"a":[1,2],"b":3} fully unfolded has the root at 0
    // with end 5, a at 1 with end 4 and b at 4 with end 5. `pathKey` comes without its closing
    // bracket and is returned unchanged. The nodes point into the value, so they hold only until
    // the container they lie in changes.
    const int self = static_cast<int>(rows.size());
    rows.push_back(Node{&value, key, static_cast<std::uint32_t>(index), parent, self + 1,
                        static_cast<std::int16_t>(depth), false});
    if (!value.is_structured())
        return;
    // The bracket is there just for the hash; the children continue the same string, which saves
    // building a new path for each row.
    pathKey += ']';
    const std::size_t hash = keyHash(pathKey);
    pathKey.pop_back();
    bool unfolded = true;
    // With `unfolding` given, each object and list is unfolded and recorded, and `expanded` is not
    // consulted. That is why callers may pass the same set for both.
    if (unfolding)
        unfolding->insert(hash);
    else
        unfolded = expanded.contains(hash);
    // The row is reached by index and not through a reference, as the recursive calls below can
    // reallocate `rows`.
    rows[self].expanded = unfolded;
    if (unfolded) {
        const std::size_t length = pathKey.size();
        if (value.is_object()) {
            for (const auto& [memberKey, member] : value.get_ref<const Json::object_t&>()) {
                pathKey += ", ";
                pathKey += memberKey;
                appendRows(rows, member, &memberKey, 0, depth + 1, self, pathKey, expanded, unfolding);
                // Cutting back to the parent's length removes the separator and the key together,
                // ready for the next sibling.
                pathKey.resize(length);
            }
        } else {
            for (std::size_t i = 0; i < value.size(); ++i) {
                pathKey += ", ";
                pathKey += std::to_string(i);
                appendRows(rows, value[i], nullptr, i, depth + 1, self, pathKey, expanded, unfolding);
                pathKey.resize(length);
            }
        }
    }
    rows[self].end = static_cast<int>(rows.size());
}

void JsonEditorModel::prepareRows() {
    // Expand All's rows and unfolded set take the window far longer to make than to take ready-made: most of the time
    // goes to memory the process touches for the first time. They are made here while the editor opens and taken only
    // if the value is still the one they were made from.
    QThreadPool::globalInstance()->start([shared = m_shared, self = std::weak_ptr<JsonEditorModel*>(m_self)] {
        // The task owns a share of the value but just a weak hold on the model, so closing the
        // editor neither frees the value under the walk nor waits for it.
        auto prepared = std::make_shared<Unfolded>();
        {
            // The lock is held for the whole walk, since the rows take the addresses of members
            // that an edit could move or free. An edit made meanwhile waits for the walk to end.
            const std::lock_guard editing(shared->editing);
            Extent extent;
            measure(shared->value, extent);
            prepared->rows.reserve(extent.rows);
            prepared->expanded.reserve(extent.containers);
            std::string pathKey = "[" + kRootKey;
            appendRows(prepared->rows, shared->value, nullptr, 0, 0, -1, pathKey, prepared->expanded,
                       &prepared->expanded);
            // Read under the same lock as the walk, so the number belongs to exactly the value the
            // rows point into.
            prepared->version = shared->version;
        }
        // Handing the result over on the UI thread keeps m_unfolded out of the worker's hands;
        // nothing is stored when the model is gone by then.
        postToUiThread([self, prepared] {
            if (const std::shared_ptr<JsonEditorModel*> model = self.lock())
                (*model)->m_unfolded = std::move(*prepared);
        });
    });
}

// The rows are laid out on first use and kept until resetRows() marks them invalid, so
// constructing a model does not pay for them.
void JsonEditorModel::ensureRows() const {
    if (m_rowsValid)
        return;
    m_rows.clear();
    std::string pathKey = "[" + kRootKey;
    appendRows(m_rows, m_data, nullptr, 0, 0, -1, pathKey, *m_expanded);
    m_rowsValid = true;
}

void JsonEditorModel::resetRows() {
    // Just the old count is taken, for the notice. The old nodes may point at freed members here
    // and must not be read.
    const int before = static_cast<int>(m_rows.size());
    m_rowsValid = false;
    ensureRows();
    notifyRows({0, before, static_cast<int>(m_rows.size())});
}

// Reports each row as replaced by itself, for changes such as search highlights that alter how
// rows look but not which rows there are.
void JsonEditorModel::refreshRows() {
    const int count = rowCount();
    notifyRows({0, count, count});
}

// Lays out again just the rows at and below `path` and shifts the rest. The value at `path` must
// still be at the address its row holds; after adding, removing or renaming a child, pass the
// container, because its children may have moved.
void JsonEditorModel::rebuildSubtree(const JsonPath& path) {
    if (!m_rowsValid) {
        resetRows();
        return;
    }
    // A path below a folded ancestor has no row, so there is nothing to replace.
    const std::optional<int> found = rowOf(path);
    if (!found)
        return;
    const int first = *found;
    const Node node = m_rows[first];
    std::string pathKey = pathKeyOfRow(first);
    std::vector<Node> rebuilt;
    appendRows(rebuilt, *node.value, node.key, node.index, node.depth, node.parent, pathKey, *m_expanded);
    // Positions in `rebuilt` count from 0 and must be moved by `first`. The top row is skipped, as
    // its parent was taken from the old node and is already a position in m_rows.
    for (std::size_t i = 1; i < rebuilt.size(); ++i)
        rebuilt[i].parent += first;
    for (Node& row : rebuilt)
        row.end += first;
    const int oldEnd = node.end;
    // Example: folding row 2 with two rows below it has oldEnd 5 and one rebuilt row, so delta is
    // -2. An ancestor that ended at 7 then ends at 5, and a later parent position of 5 becomes 3.
    const int delta = static_cast<int>(rebuilt.size()) - (oldEnd - first);
    // Done before the splice, while oldEnd still separates the rows. Ancestors and later rows end
    // at or after it; earlier siblings end before it and keep their numbers.
    for (Node& row : m_rows) {
        if (row.end >= oldEnd)
            row.end += delta;
        if (row.parent >= oldEnd)
            row.parent += delta;
    }
    const int inserted = static_cast<int>(rebuilt.size());
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + oldEnd);
    m_rows.insert(m_rows.begin() + first, rebuilt.begin(), rebuilt.end());
    notifyRows({first, oldEnd - first, inserted});
}

// Drops the closing bracket, because appendRows() expects the path text open so that it can add
// the children's keys.
std::string JsonEditorModel::pathKeyOfRow(int row) const {
    const QString key = jsonPathKey(pathOfRow(row));
    std::string text = key.toStdString();
    text.pop_back();
    return text;
}

// Climbs from the row to the root by the parent positions, which yields the path backwards, and
// then turns it round. The rows must be valid on entry.
JsonPath JsonEditorModel::pathOfRow(int row) const {
    JsonPath path;
    for (int current = row; current >= 0; current = m_rows[current].parent) {
        const Node& node = m_rows[current];
        if (node.parent < 0)
            path.emplace_back(kRootKey);
        else if (node.key)
            path.emplace_back(*node.key);
        else
            path.emplace_back(node.index);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

int JsonEditorModel::rowCount() const {
    ensureRows();
    return static_cast<int>(m_rows.size());
}

JsonEditorModel::Row JsonEditorModel::row(int index) const {
    ensureRows();
    // Checked access: an index outside the rows throws std::out_of_range.
    const Node& node = m_rows.at(index);
    const Json& value = *node.value;
    Row row{};
    row.kind = value.is_object() ? RowKind::object : value.is_array() ? RowKind::list : RowKind::scalar;
    row.path = pathOfRow(index);
    row.depth = node.depth;
    const std::string key = node.parent < 0 ? kRootKey : node.key ? *node.key : std::to_string(node.index);
    row.key = QString::fromStdString(key);
    row.inList = node.parent >= 0 && !node.key;
    row.expanded = node.expanded;
    // Matches are remembered by bare key, so rows with the same key are highlighted wherever they
    // stand in the tree.
    row.highlighted = m_matchedKeys.contains(key);
    row.startsEditing = node.key && *node.key == kNewKey;
    // A folded object shows a summary and an unfolded one nothing, while a list shows its length,
    // such as "[3]", in both states.
    if (value.is_object())
        row.summary = node.expanded ? QString() : objectSummary(value);
    else if (value.is_array())
        row.summary = QStringLiteral("[%1]").arg(value.size());
    else
        row.valueText = textForm(value);
    if (value.is_boolean())
        row.truth = value.get<bool>();
    row.number = value.is_number();
    row.dottedPath = jsonDottedPath(row.path);
    return row;
}

// Finds the row by descending one path element at a time. Gives nullopt for a path that does not
// start at the root, does not exist or lies below a folded ancestor.
std::optional<int> JsonEditorModel::rowOf(const JsonPath& path) const {
    ensureRows();
    if (path.empty() || path.front() != JsonPathElement(kRootKey))
        return std::nullopt;
    int current = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const auto* key = std::get_if<std::string>(&path[i]);
        int child = current + 1;
        while (child < m_rows[current].end) {
            const Node& node = m_rows[child];
            if (key ? node.key && *node.key == *key : !node.key && node.index == std::get<std::size_t>(path[i]))
                break;
            // Jumps to the next sibling over the whole subtree of this one, so unfolded siblings
            // cost one step each.
            child = node.end;
        }
        if (child >= m_rows[current].end)
            return std::nullopt;
        current = child;
    }
    return current;
}

// Reuses the const walk; the model is not const here, so casting the const away again is allowed.
Json* JsonEditorModel::find(const JsonPath& path) {
    return const_cast<Json*>(std::as_const(*this).find(path));
}

// Walks the value and not the rows, so folded parts are found too. A step of the wrong kind, such
// as an index into an object, gives nullptr.
const Json* JsonEditorModel::find(const JsonPath& path) const {
    if (path.empty() || path.front() != JsonPathElement(kRootKey))
        return nullptr;
    const Json* current = &m_data;
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (const auto* key = std::get_if<std::string>(&path[i])) {
            if (!current->is_object())
                return nullptr;
            const auto member = current->find(*key);
            if (member == current->end())
                return nullptr;
            current = &*member;
        } else {
            const std::size_t index = std::get<std::size_t>(path[i]);
            if (!current->is_array() || index >= current->size())
                return nullptr;
            current = &(*current)[index];
        }
    }
    return current;
}

// ---------------------------------------------------------------- folding

bool JsonEditorModel::isExpanded(const JsonPath& path) const {
    return m_expanded->contains(keyHash(jsonPathKey(path).toStdString()));
}

// Changes just this path's own entry. The entries of nested objects and lists stay, so unfolding
// again brings back the folding inside as it was.
void JsonEditorModel::toggleExpanded(const JsonPath& path) {
    const std::size_t key = keyHash(jsonPathKey(path).toStdString());
    ExpandedSet& expanded = expandedForChange();
    if (!expanded.erase(key))
        expanded.insert(key);
    rebuildSubtree(path);
}

void JsonEditorModel::expandAll() {
    const int before = static_cast<int>(m_rows.size());
    // The prepared rows may be used once and just for the version they were made from: after an
    // edit their pointers can lead to members that are gone. If they are outdated or not ready
    // yet, the rows are laid out here.
    if (m_unfolded && m_unfolded->version == m_shared->version) {
        ExpandedSet& expanded = m_unfolded->expanded;
        // Paths unfolded before that the value no longer has stay unfolded, as they would without the preparation.
        for (const std::size_t key : *m_expanded)
            expanded.insert(key);
        m_expanded = std::make_shared<ExpandedSet>(std::move(expanded));
        m_rows = std::move(m_unfolded->rows);
        m_unfolded.reset();
    } else {
        Extent extent;
        measure(m_data, extent);
        // Sized once: growing step by step would copy the rows over and over.
        m_rows.clear();
        m_rows.reserve(extent.rows);
        ExpandedSet& expanded = expandedForChange();
        expanded.reserve(expanded.size() + extent.containers);
        // One walk both unfolds every object and list and lays out their rows.
        std::string pathKey = "[" + kRootKey;
        appendRows(m_rows, m_data, nullptr, 0, 0, -1, pathKey, expanded, &expanded);
    }
    m_rowsValid = true;
    notifyRows({0, before, static_cast<int>(m_rows.size())});
}

// The root is folded too, which leaves its single row.
void JsonEditorModel::collapseAll() {
    expandedForChange().clear();
    resetRows();
}

// ---------------------------------------------------------------- edits

Json JsonEditorModel::valueFromText(const QString& text) {
    // Turns typed text into a number where it reads as one and otherwise keeps the trimmed text:
    // "+5" gives 5, "0x1F" gives 31, "1e3" gives 1000.0, and "true" stays a text.
    static const QRegularExpression decimalInteger(QStringLiteral("^([+-]?)([0-9]+)$"));
    static const QRegularExpression hexInteger(QStringLiteral("^([+-]?)0x([0-9a-fA-F]+)$"));
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:[0-9]+\\.[0-9]*|\\.[0-9]+|[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    const auto integer = [&](const QRegularExpressionMatch& match, int base) -> std::optional<Json> {
        if (!match.hasMatch())
            return std::nullopt;
        const auto number = signedInteger(match.captured(2), base, match.captured(1) == QLatin1String("-"));
        // Too large for a whole number: kept as typed rather than rounded.
        return number ? std::optional<Json>(*number) : std::optional<Json>(trimmed.toStdString());
    };
    // Whole numbers are tried first, since the decimal pattern matches them as well and would turn
    // them into doubles. A whole number that is too large returns from here as text and does not
    // reach that pattern.
    if (auto number = integer(decimalInteger.match(trimmed), 10))
        return *number;
    if (auto number = integer(hexInteger.match(trimmed), 16))
        return *number;
    if (decimal.match(trimmed).hasMatch()) {
        bool ok = false;
        const double number = trimmed.toDouble(&ok);
        // A number outside the range of a double, such as 1e999, falls through and stays as typed.
        if (ok && std::isfinite(number))
            return number;
    }
    return trimmed.toStdString();
}

void JsonEditorModel::commitValue(const JsonPath& path, const QString& text) {
    setValue(path, valueFromText(text));
}

// Replaces the value at `path` and does nothing when the path does not exist. The target keeps its
// address and just its contents change, so rebuilding from its own row is enough.
void JsonEditorModel::setValue(const JsonPath& path, Json value) {
    Json* target = find(path);
    if (!target)
        return;
    {
        // The lock covers just the write, because the workers only read the value. Raising the
        // version under it marks rows prepared earlier as outdated.
        const std::lock_guard editing(m_shared->editing);
        ++m_shared->version;
        *target = std::move(value);
    }
    rebuildSubtree(path);
    reportChange();
}

// Renames an object member, which then stands at the end of its object. The root and list items
// have no key to rename and are left alone.
void JsonEditorModel::commitKey(const JsonPath& path, const QString& text) {
    if (path.size() < 2 || !std::holds_alternative<std::string>(path.back()))
        return;
    const JsonPath parentPath = parentOf(path);
    Json* parent = find(parentPath);
    if (!parent || !parent->is_object())
        return;
    auto& members = parent->get_ref<Json::object_t&>();
    const auto member = members.find(std::get<std::string>(path.back()));
    if (member == members.end())
        return;
    const std::string key = text.trimmed().toStdString();
    {
        const std::lock_guard editing(m_shared->editing);
        ++m_shared->version;
        // The value is moved out before the erase, which destroys the member and shifts the later
        // ones.
        Json value = std::move(member->second);
        members.erase(member);
        // A member that already has the new name gives way, as emplace would keep it and drop the
        // renamed value. Renaming a to b in {"a":1,"b":2,"c":3} leaves {"c":3,"b":1}.
        members.erase(key);
        members.emplace(key, std::move(value));
    }
    // Rebuilt from the parent, since erasing and adding can move the siblings in memory and their
    // old rows would point at the wrong places.
    rebuildSubtree(parentPath);
    reportChange();
}

// Removes a member or list item; the root cannot be removed. The rows are laid out again from the
// parent, because later list items get new indexes and the siblings can move in memory.
void JsonEditorModel::removeEntry(const JsonPath& path) {
    if (path.size() < 2)
        return;
    const JsonPath parentPath = parentOf(path);
    Json* parent = find(parentPath);
    if (!parent)
        return;
    const std::lock_guard editing(m_shared->editing);
    ++m_shared->version;
    if (const auto* key = std::get_if<std::string>(&path.back())) {
        if (!parent->is_object() || parent->erase(*key) == 0)
            return;
    } else {
        const std::size_t index = std::get<std::size_t>(path.back());
        if (!parent->is_array() || index >= parent->size())
            return;
        parent->erase(index);
    }
    rebuildSubtree(parentPath);
    reportChange();
}

// The report reads m_shared when it is delivered, so several edits within the delay lead to one
// report that carries them all.
void JsonEditorModel::reportChange() {
    scheduleChange([this] { m_onChanged(EditedValue(m_shared)); });
}

void JsonEditorModel::scheduleChange(std::function<void()> change) {
    // A tree edit replaces a text not read yet, as it replaces an earlier edit's report.
    m_textUnread = false;
    m_pendingChange = std::move(change);
    m_changeTimer = Scheduler::current().schedule(m_options.changeDelay, [this] { flushPendingChange(); });
}

// Delivers at once what is still waiting for the delay: an unread text is read and taken,
// otherwise the report of the last tree edit goes out.
void JsonEditorModel::flushPendingChange() {
    m_changeTimer.cancel();
    if (m_textUnread) {
        m_pendingChange = {};
        // Read on the calling thread, so the value is up to date when this returns. No rows or
        // folding set are passed on, which makes takeText() lay out the rows itself.
        TextRead read = readJson(m_text);
        takeText({std::move(read.value), {}, {}, read.errorAt});
        return;
    }
    // Emptied before the call, so a flush made from inside the report does not send it a second
    // time.
    if (const auto change = std::exchange(m_pendingChange, {}))
        change();
}

// ---------------------------------------------------------------- menus

std::vector<JsonEditorModel::MenuEntry> JsonEditorModel::menu(const JsonPath& path) const {
    using Kind = MenuEntry::Kind;
    // The root offers nothing to insert or remove, so its menu holds just a divider.
    if (path.size() == 1)
        return {{Kind::divider, {}, {}}};
    // A path that no longer exists gets an empty menu. The value stored in an entry is what
    // select() later receives for it.
    const Json* value = find(path);
    if (!value)
        return {};
    const QString dotted = jsonDottedPath(path);
    std::vector<MenuEntry> entries;
    const auto appendNewEntries = [&entries] {
        for (const QString& entry : kNewEntryValues)
            entries.push_back({Kind::newEntry, entry, {}});
        entries.push_back({Kind::divider, {}, {}});
        entries.push_back({Kind::remove, kDelete, {}});
    };
    if (value->is_object()) {
        entries.push_back({Kind::insertHeading, {}, {}});
        for (const auto& [group, groupSnippets] : JsonEditorTemplates::snippets().items()) {
            const QString groupPath = QString::fromStdString(group);
            // Snippets are offered just in the object they were written for, found by comparing
            // the dotted path with the group's name.
            if (groupPath == dotted) {
                for (const auto& [name, members] : groupSnippets.items()) {
                    const QString snippetName = QString::fromStdString(name);
                    entries.push_back(
                        {Kind::snippet, JsonEditorTemplates::snippetValue(groupPath, snippetName), snippetName});
                }
            }
            entries.push_back({Kind::divider, {}, {}});
        }
        appendNewEntries();
    } else if (value->is_array()) {
        entries.push_back({Kind::appendHeading, {}, {}});
        // These two lists take whole templates in place of the plain new entries. The dotted path
        // omits indexes, but an item inside such a list is an object and was handled above.
        if (dotted == QLatin1String("config.outbounds") || dotted == QLatin1String("config.endpoints")) {
            for (const auto& [name, outbound] : JsonEditorTemplates::outbounds().items()) {
                const QString templateName = QString::fromStdString(name);
                entries.push_back({Kind::outboundTemplate, templateName, templateName});
            }
            entries.push_back({Kind::divider, {}, {}});
            entries.push_back({Kind::divider, {}, {}});
        } else {
            appendNewEntries();
        }
    } else {
        entries.push_back({Kind::divider, {}, {}});
        entries.push_back({Kind::remove, kDelete, {}});
    }
    return entries;
}

// Carries out a menu entry. The value is tried in turn as the delete command, a plain new entry, a
// snippet and an outbound template; one that fits none of them, or does not suit the target,
// changes nothing in the JSON.
void JsonEditorModel::select(const JsonPath& path, const QString& value) {
    if (value == kDelete) {
        removeEntry(path);
        return;
    }
    Json* target = find(path);
    if (!target)
        return;
    std::unique_lock editing(m_shared->editing);
    ++m_shared->version;
    // In an object the entry goes under the placeholder key, replacing a member already there; in
    // a list it goes to the end; a scalar cannot take it.
    if (auto entry = JsonEditorTemplates::newEntry(value)) {
        if (target->is_object())
            (*target)[kNewKey] = std::move(*entry);
        else if (target->is_array())
            target->push_back(std::move(*entry));
        else
            return;
    } else if (auto members = JsonEditorTemplates::snippetMembers(value);
               members && target->is_object() &&
               value.startsWith(JsonEditorTemplates::snippetValue(jsonDottedPath(path), {}))) {
        // The snippet's members overwrite those of the same name and leave the others in place.
        // The prefix check above limits a snippet to the object whose menu offers it.
        for (auto& [key, member] : members->items())
            (*target)[key] = std::move(member);
    } else if (const auto& outbounds = JsonEditorTemplates::outbounds();
               target->is_array() && outbounds.contains(value.toStdString())) {
        target->push_back(outbounds.at(value.toStdString()));
    } else {
        return;
    }
    // Released before the handlers are told, because a handler that calls EditedValue::copy()
    // needs the same lock.
    editing.unlock();
    rebuildSubtree(path);
    reportChange();
}

// ---------------------------------------------------------------- search

void JsonEditorModel::setSearchText(const QString& text) {
    m_searchTimer = Scheduler::current().schedule(m_options.searchDelay, [this, text] { search(text); });
}

// Collects the matches in document order, focuses the first and unfolds the way to it. The other
// matches stay folded until they are focused.
void JsonEditorModel::search(const QString& text) {
    m_matchedKeys.clear();
    m_matchElements.clear();
    m_matchEnds.clear();
    m_matchKeys.clear();
    m_matchKeyIndexes.clear();
    m_focusedMatch.reset();
    if (text.isEmpty()) {
        // No count at all means that no search is active, as opposed to a count of 0 for a search
        // without results.
        m_resultCount.reset();
        refreshRows();
        notifyState();
        return;
    }
    const Matcher matcher(text);
    JsonPath path = {kRootKey};
    // `path` is one shared stack: each step pushes its element and pops it after the subtree, so
    // it names the current place when a match is recorded.
    const std::function<void(const Json&)> walk = [&](const Json& value) {
        if (value.is_object()) {
            for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
                path.emplace_back(key);
                // A member matches by its key or by its string value; numbers and booleans are
                // found by their key alone.
                if (matcher.matches(key) ||
                    (member.is_string() && matcher.matches(member.get_ref<const std::string&>()))) {
                    m_matchedKeys.insert(key);
                    appendMatch(path);
                }
                if (member.is_structured())
                    walk(member);
                path.pop_back();
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Scalars directly in a list are passed over, so a match is an object member and
                // its path has at least two elements.
                if (!value[i].is_structured())
                    continue;
                path.emplace_back(i);
                walk(value[i]);
                path.pop_back();
            }
        }
    };
    walk(m_data);
    m_resultCount = matchCount();
    m_focusedMatch = m_matchEnds.empty() ? std::nullopt : std::optional<int>(0);
    // Unfolding changes which rows there are and needs a new layout; otherwise a refresh is enough
    // to show the new highlights.
    if (m_focusedMatch && unfoldAncestors(matchPath(0)))
        resetRows();
    else
        refreshRows();
    notifyState();
}

// Packs the path into shared arrays and stores each distinct key once. For [config, dns] and
// [config, dns, tag] the keys are config, dns and tag, the elements are 0, 1, 0, 1, 2 with the key
// flag set, and the ends are 2 and 5.
void JsonEditorModel::appendMatch(const JsonPath& path) {
    for (const JsonPathElement& element : path) {
        if (const auto* key = std::get_if<std::string>(&element)) {
            const auto [at, added] =
                m_matchKeyIndexes.try_emplace(*key, static_cast<std::uint32_t>(m_matchKeys.size()));
            if (added)
                m_matchKeys.push_back(*key);
            m_matchElements.push_back(at->second | kKeyElement);
        } else {
            m_matchElements.push_back(static_cast<std::uint32_t>(std::get<std::size_t>(element)));
        }
    }
    m_matchEnds.push_back(static_cast<std::uint32_t>(m_matchElements.size()));
}

// Match i takes the elements from the end of match i - 1 up to its own end; the flag tells a key's
// position from a list index. A match number out of range throws through at().
JsonPath JsonEditorModel::matchPath(int match) const {
    JsonPath path;
    const std::uint32_t begin = match == 0 ? 0 : m_matchEnds.at(match - 1);
    for (std::uint32_t i = begin; i < m_matchEnds.at(match); ++i) {
        const std::uint32_t element = m_matchElements[i];
        if (element & kKeyElement)
            path.emplace_back(m_matchKeys[element & ~kKeyElement]);
        else
            path.emplace_back(std::size_t(element));
    }
    return path;
}

// Returns whether anything had to be unfolded. The path must not be empty, as its size minus one
// would wrap round.
bool JsonEditorModel::unfoldAncestors(const JsonPath& path) {
    bool unfolded = false;
    // Starts one short of the full path, since a match must be visible but need not be unfolded
    // itself, and goes up to the root.
    for (std::size_t length = path.size() - 1; length >= 1; --length) {
        const std::size_t key = keyHash(jsonPathKey(JsonPath(path.begin(), path.begin() + length)).toStdString());
        if (!m_expanded->contains(key)) {
            // The set is asked for just when a key is missing, which avoids a needless copy while
            // a worker holds it.
            expandedForChange().insert(key);
            unfolded = true;
        }
    }
    return unfolded;
}

void JsonEditorModel::focusMatch(int match) {
    m_focusedMatch = match;
    if (unfoldAncestors(matchPath(match)))
        resetRows();
    notifyState();
}

void JsonEditorModel::searchNext() {
    if (m_matchEnds.empty())
        return;
    const int last = matchCount() - 1;
    // Goes round: after the last match, or with none focused, the first follows.
    focusMatch(!m_focusedMatch || *m_focusedMatch == last ? 0 : *m_focusedMatch + 1);
}

void JsonEditorModel::searchPrevious() {
    if (m_matchEnds.empty())
        return;
    const int last = matchCount() - 1;
    // Goes round the other way: before the first match, or with none focused, comes the last.
    focusMatch(!m_focusedMatch || *m_focusedMatch == 0 ? last : *m_focusedMatch - 1);
}

// Counts from 1. Gives nullopt when nothing is focused, and also when the match has since been
// folded away or removed, as matches are not searched again after an edit.
std::optional<int> JsonEditorModel::focusedRowNumber() const {
    if (!m_focusedMatch)
        return std::nullopt;
    const std::optional<int> found = rowOf(matchPath(*m_focusedMatch));
    return found ? std::optional<int>(*found + 1) : std::nullopt;
}

std::optional<int> JsonEditorModel::focusedScrollOffset() const {
    const std::optional<int> number = focusedRowNumber();
    // Leaves two rows above the focused one: row number 10 starts 9 row heights down and the
    // offset is 7. The first three rows give 0.
    return number ? std::optional<int>(std::max(0, *number * kRowHeight - 3 * kRowHeight)) : std::nullopt;
}

// ---------------------------------------------------------------- text view

void JsonEditorModel::setEditor(Editor editor) {
    if (editor == Editor::text) {
        // The text is made afresh from the value each time the text view opens, so tree edits show
        // up in it.
        m_text = format(m_data);
        // A read still under way is of a text no longer shown.
        ++m_textNumber;
    }
    m_editor = editor;
    notifyState();
}

// Keeps the text and has it read after the delay. The number identifies this text, so a read
// started for an earlier one can be told apart, and m_textUnread says that the value does not
// reflect the text yet.
void JsonEditorModel::setText(const QString& text) {
    m_text = text;
    ++m_textNumber;
    m_textUnread = true;
    m_pendingChange = {};
    m_changeTimer = Scheduler::current().schedule(m_options.changeDelay, [this] { readTextOffThread(); });
}

void JsonEditorModel::readTextOffThread() {
    // Reading a large configuration, and laying out its rows, take longer than a frame.
    QThreadPool::globalInstance()->start([textShown = m_text, number = m_textNumber,
                                          expanded = std::shared_ptr<const ExpandedSet>(m_expanded),
                                          self = std::weak_ptr<JsonEditorModel*>(m_self)] {
        // Works on the text, number and folding set captured at the start and touches nothing of
        // the model on the worker.
        TextRead text = readJson(textShown);
        auto read = std::make_shared<Read>(Read{std::move(text.value), {}, expanded, text.errorAt});
        if (read->value) {
            std::string pathKey = "[" + kRootKey;
            // These rows point into the value just read, which travels with them in the same Read.
            // They are laid out with the folding that was current when the read began.
            appendRows(read->rows, *read->value, nullptr, 0, 0, -1, pathKey, *expanded);
        }
        postToUiThread([self, number, read] {
            const std::shared_ptr<JsonEditorModel*> model = self.lock();
            // Dropped when a tree edit or a flush has settled the text meanwhile, or when a newer
            // text has taken its place.
            if (model && (*model)->m_textUnread && number == (*model)->m_textNumber)
                (*model)->takeText(std::move(*read));
        });
    });
}

// Takes over a finished read. A text that did not parse sets the error and its place, while the
// value and its rows stay as they were and nothing is reported.
void JsonEditorModel::takeText(Read read) {
    m_textUnread = false;
    if (!read.value) {
        m_hasParseError = true;
        m_parseErrorAt = read.errorAt;
        notifyState();
        return;
    }
    m_parseErrorAt.reset();
    {
        const std::lock_guard editing(m_shared->editing);
        ++m_shared->version;
        // Swapping is quick however large the values are, so the lock is held briefly, and it
        // leaves the old value in `read` to be freed elsewhere.
        std::swap(m_data, *read.value);
    }
    // Freeing a large value takes longer than a frame too.
    QThreadPool::globalInstance()->start([replaced = std::make_shared<Json>(std::move(*read.value))] {});
    m_hasParseError = false;
    // The same pointer means that the folding has not changed since the read began, because
    // expandedForChange() makes a new set while the worker holds the old one. Otherwise the rows
    // made there would show outdated folding.
    if (read.expanded && read.expanded == m_expanded) {
        // The swap kept every member where it was; only the root moved.
        read.rows.front().value = &m_data;
        const int before = static_cast<int>(m_rows.size());
        m_rows = std::move(read.rows);
        m_rowsValid = true;
        notifyRows({0, before, static_cast<int>(m_rows.size())});
    } else {
        resetRows();
    }
    notifyState();
    // Reported without a further delay, as the text already waited for it in setText().
    m_onChanged(EditedValue(m_shared));
}

// Formats the value last taken, and the new number makes a read still under way for the previous
// text count as outdated.
void JsonEditorModel::formatText() {
    m_text = format(m_data);
    ++m_textNumber;
    notifyState();
}

QString JsonEditorModel::copyText() const {
    // Indented by one space per level, unlike the two spaces of the text view.
    return QString::fromStdString(dump(m_data, 1));
}

// ---------------------------------------------------------------- text forms

QString JsonEditorModel::format(const Json& value) {
    std::string out;
    appendFormatted(out, value, 0, true);
    return QString::fromStdString(out);
}

QString JsonEditorModel::objectSummary(const Json& object) {
    // Gives "{direct [out]}" for type direct and tag out. Without a tag, the first 20 characters
    // of the object's text form stand in, so {"server":"a"} gives "{ [{server: a}...]}".
    QString summary = QStringLiteral("{");
    const auto type = object.find("type");
    if (type != object.end() && !type->is_null())
        summary += textForm(*type);
    const auto tag = object.find("tag");
    if (tag != object.end() && !tag->is_null())
        summary += QStringLiteral(" [") + textForm(*tag) + QStringLiteral("]");
    else
        summary += QStringLiteral(" [") + textForm(object).left(20) + QStringLiteral("...]");
    return summary + QStringLiteral("}");
}

QString JsonEditorModel::textForm(const Json& value) {
    std::string out;
    appendTextForm(out, value);
    return QString::fromStdString(out);
}

void JsonEditorModel::notifyRows(RowsChange change) const {
    if (m_rowsChanged)
        m_rowsChanged(change);
}

void JsonEditorModel::notifyState() const {
    if (m_stateChanged)
        m_stateChanged();
}

} // namespace zelno
