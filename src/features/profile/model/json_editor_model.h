#pragma once

#include "state/scheduler.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace zelno {

// One step from a JSON value to a member (its key) or an item (its index).
using JsonPathElement = std::variant<std::string, std::size_t>;
// From the root, which is named "config", down to a node.
using JsonPath = std::vector<JsonPathElement>;

// "[config, outbounds, 0]": keys the unfolded nodes.
QString jsonPathKey(const JsonPath& path);
// "config.outbounds.type": the keys only, so every outbound's "type" shares one menu and one choice list.
QString jsonDottedPath(const JsonPath& path);

// The JSON editor without its widgets: the edited value, the rows of the tree (one per visible node, in display
// order), the fold state, the row menus, the search and the text view. Every tree edit and every change of the text
// view's text restarts one shared timer; when it fires, the owner receives the value for copying on another thread,
// or the text is read on a pool thread and, if it is still the text shown, taken as the value and reported.
// Runs on the UI thread; time goes through the current Scheduler.
class JsonEditorModel final {
public:
    enum class Editor { tree, text };
    enum class RowKind { object, list, scalar };

    struct Row {
        RowKind kind;
        JsonPath path;
        // 0 for the root.
        int depth;
        // The member's key, the item's index in digits, or "config" for the root.
        QString key;
        // Items are named by their index, which is not editable.
        bool inList;
        bool expanded;
        // The key is one the last search matched.
        bool highlighted;
        // A member just added through the menu: its key field opens for typing.
        bool startsEditing;
        // Objects: empty while unfolded, "{type [tag]}" when folded. Lists: "[<count>]".
        QString summary;
        // Scalars: the value as the field shows it ("null" for null, texts without quotation marks).
        QString valueText;
        std::optional<bool> truth;
        bool number;
        // Selects the menu and the choice list.
        QString dottedPath;
    };

    struct MenuEntry {
        enum class Kind { insertHeading, appendHeading, divider, newEntry, snippet, outboundTemplate, remove };
        Kind kind;
        // What select() takes: "string", "num", "bool", "map", "list", a snippet's "<group>___<name>", a template's
        // name, or "delete"; empty for headings and dividers.
        QString value;
        // A snippet's or template's name.
        QString name;
        friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
    };

    // Rows [first, first + removed) were replaced by rows [first, first + inserted); later rows moved with them.
    struct RowsChange {
        int first;
        int removed;
        int inserted;
        friend bool operator==(const RowsChange&, const RowsChange&) = default;
    };

    // The edited value as a change report hands it over. Copying a large value takes longer than a frame, so the
    // owner copies it on another thread; meanwhile an edit waits for the copy.
    class EditedValue {
    public:
        // The value as it is now: the reported one, or a later edit of it. Safe on any thread, also after the model
        // is gone.
        nlohmann::ordered_json copy() const;

    private:
        friend class JsonEditorModel;
        struct Shared {
            std::mutex editing;
            nlohmann::ordered_json value;
            // Counts the changes of the value, so what a pool thread made from an older one is dropped.
            std::uint64_t version = 0;
        };
        explicit EditedValue(std::shared_ptr<Shared> shared)
            : m_shared(std::move(shared)) {}
        std::shared_ptr<Shared> m_shared;
    };

    // A place in the text view's text, both counted from 1.
    struct TextPosition {
        int line;
        int column;
        friend bool operator==(const TextPosition&, const TextPosition&) = default;
    };

    struct Options {
        Millis changeDelay = Millis(500);
        Millis searchDelay = Millis(500);
        // Paths below the root unfolded at start; each unfolds its ancestors too.
        std::vector<std::vector<std::string>> expandedObjects = {};
    };

    JsonEditorModel(nlohmann::ordered_json data, std::function<void(EditedValue)> onChanged, Options options);
    JsonEditorModel(const JsonEditorModel&) = delete;
    JsonEditorModel& operator=(const JsonEditorModel&) = delete;

    // For the view: the rows that changed, and anything else shown (parse error, result count, focused match).
    void setRowsChangedHandler(std::function<void(RowsChange)> handler);
    void setStateChangedHandler(std::function<void()> handler);

    const nlohmann::ordered_json& data() const { return m_data; }

    // Tree rows.
    int rowCount() const;
    Row row(int index) const;
    // The row showing `path`, or none while an ancestor is folded.
    std::optional<int> rowOf(const JsonPath& path) const;

    // Folding.
    bool isExpanded(const JsonPath& path) const;
    void toggleExpanded(const JsonPath& path);
    void expandAll();
    void collapseAll();

    // Edits; each ends with the change report.
    // A value field left with `text`: a number when it reads as one, else text.
    void commitValue(const JsonPath& path, const QString& text);
    // A drop-down choice or a checkbox.
    void setValue(const JsonPath& path, nlohmann::ordered_json value);
    // Moves the member to the end of its object under the trimmed `text`, replacing a sibling of that name.
    void commitKey(const JsonPath& path, const QString& text);

    std::vector<MenuEntry> menu(const JsonPath& path) const;
    void select(const JsonPath& path, const QString& value);

    // Search over keys and texts, in lower case. setSearchText waits for the search delay; search runs at once.
    void setSearchText(const QString& text);
    void search(const QString& text);
    void searchNext();
    void searchPrevious();
    // None while the search text is empty.
    std::optional<int> resultCount() const { return m_resultCount; }
    int matchCount() const { return static_cast<int>(m_matchEnds.size()); }
    JsonPath matchPath(int match) const;
    std::optional<int> focusedMatch() const { return m_focusedMatch; }
    // The row the view scrolls to: the focused match's row, counted from 1 at the root.
    std::optional<int> focusedRowNumber() const;
    // The tree's scroll offset that shows the focused match as the third row.
    std::optional<int> focusedScrollOffset() const;

    // Views.
    Editor editor() const { return m_editor; }
    void setEditor(Editor editor);
    // The text view's text: the value in the text format from the moment the text view is chosen.
    const QString& text() const { return m_text; }
    // The text view's text changed: read 500 ms after the last change, off the UI thread.
    void setText(const QString& text);
    // Runs a pending change report now, or reads a text not read yet, so the owner holds the last edit (before a
    // save).
    void flushPendingChange();
    // Replaces the text view's text by the last value read.
    void formatText();
    bool hasParseError() const { return m_hasParseError; }
    // The text view holds an edit the owner has not got: one not read yet, or one that does not read as JSON.
    bool hasTextEdit() const { return m_editor == Editor::text && (m_textUnread || m_hasParseError); }
    // Where the last read found the text no JSON; none after a good read or where the parser names no place (a
    // number out of range, nesting too deep).
    std::optional<TextPosition> parseErrorAt() const { return m_parseErrorAt; }
    // The value as JSON indented by one blank per level, for the clipboard.
    QString copyText() const;

    // The editor's text format.
    static QString format(const nlohmann::ordered_json& value);
    // A folded object's summary: "{vless [vless-out]}", or "{warp [<first 20 characters>...]}" without a tag.
    static QString objectSummary(const nlohmann::ordered_json& object);
    // "{type: vless, port: 443, tags: [a, b]}": texts bare, null as "null".
    static QString textForm(const nlohmann::ordered_json& value);
    // What a value field reports for the text it was left with.
    static nlohmann::ordered_json valueFromText(const QString& text);

    static constexpr int kRowHeight = 30;

private:
    // Expand All lays out one per node, hundreds of thousands of them, so it is kept small.
    struct Node {
        const nlohmann::ordered_json* value;
        // Null for list items and the root.
        const std::string* key;
        std::uint32_t index;
        int parent;
        // One past the last row of this node's subtree.
        int end;
        // Parsing stops at 100 levels.
        std::int16_t depth;
        bool expanded;
    };

    void ensureRows() const;
    // Lays out the rows of everything unfolded on a pool thread, for the first Expand All.
    void prepareRows();
    // Hashes of the unfolded nodes' path keys; already hashed, so the set uses them as they are.
    struct Prehashed {
        std::size_t operator()(std::size_t hash) const { return hash; }
    };
    using ExpandedSet = std::unordered_set<std::size_t, Prehashed>;
    // The fold state for a change; a read on a pool thread may still hold the set it was handed.
    ExpandedSet& expandedForChange();

    // Appends the rows of `value` and its unfolded descendants in `expanded`; `pathKey` is the value's path key
    // without its closing bracket, and indexes are relative to `rows`. With `unfolding`, every object and list below
    // counts as unfolded and is added to it. Touches nothing of the model, so a pool thread may run it.
    static void appendRows(std::vector<Node>& rows, const nlohmann::ordered_json& value, const std::string* key,
                           std::size_t index, int depth, int parent, std::string& pathKey, const ExpandedSet& expanded,
                           ExpandedSet* unfolding = nullptr);
    void resetRows();
    // The same rows show something else (the search's highlights).
    void refreshRows();
    // Rebuilds the rows under the visible node at `path`, which an edit changed.
    void rebuildSubtree(const JsonPath& path);
    std::string pathKeyOfRow(int row) const;
    JsonPath pathOfRow(int row) const;
    nlohmann::ordered_json* find(const JsonPath& path);
    const nlohmann::ordered_json* find(const JsonPath& path) const;
    void reportChange();
    void scheduleChange(std::function<void()> change);
    // Reads the text view's text on a pool thread; the value is taken only if the text is unchanged meanwhile.
    void readTextOffThread();
    // A text read on a pool thread: the value (none: the text is no JSON) and its rows under the fold state the read
    // was handed.
    struct Read {
        std::optional<nlohmann::ordered_json> value;
        std::vector<Node> rows;
        std::shared_ptr<const ExpandedSet> expanded;
        std::optional<TextPosition> errorAt = std::nullopt;
    };
    // Takes the value read from the text view's latest text; its rows only while the fold state is the one they
    // were laid out under.
    void takeText(Read read);
    void removeEntry(const JsonPath& path);
    void appendMatch(const JsonPath& path);
    // Unfolds every ancestor of `path`; true when one was folded.
    bool unfoldAncestors(const JsonPath& path);
    void focusMatch(int match);
    void notifyRows(RowsChange change) const;
    void notifyState() const;

    // Shared with the values the change reports hand over; changed only with its lock held.
    std::shared_ptr<EditedValue::Shared> m_shared;
    nlohmann::ordered_json& m_data;
    std::function<void(EditedValue)> m_onChanged;
    Options m_options;
    std::function<void(RowsChange)> m_rowsChanged;
    std::function<void()> m_stateChanged;

    // Replaced rather than changed while a read shares it.
    std::shared_ptr<ExpandedSet> m_expanded = std::make_shared<ExpandedSet>();
    mutable std::vector<Node> m_rows;
    mutable bool m_rowsValid = false;
    // Everything unfolded, made on a pool thread from the value as it was at `version`.
    struct Unfolded {
        std::vector<Node> rows;
        ExpandedSet expanded;
        std::uint64_t version = 0;
    };
    std::optional<Unfolded> m_unfolded;

    std::unordered_set<std::string> m_matchedKeys;
    // The matches' paths one after another, each ending at its entry of m_matchEnds: an index, or a key as its place
    // in m_matchKeys marked by kKeyElement. A key that every outbound has matches 20,000 times, and paths of texts
    // would cost an allocation apiece and megabytes of memory touched for the first time.
    static constexpr std::uint32_t kKeyElement = 0x80000000u;
    std::vector<std::uint32_t> m_matchElements;
    std::vector<std::uint32_t> m_matchEnds;
    std::vector<std::string> m_matchKeys;
    std::unordered_map<std::string, std::uint32_t> m_matchKeyIndexes;
    std::optional<int> m_focusedMatch;
    std::optional<int> m_resultCount;

    Editor m_editor = Editor::tree;
    QString m_text;
    bool m_hasParseError = false;
    std::optional<TextPosition> m_parseErrorAt;
    // Numbers the texts set, so a read of an older text is dropped; none unread while the value holds the latest.
    std::uint64_t m_textNumber = 0;
    bool m_textUnread = false;
    // Gone with the model, so a read that ends later is dropped.
    std::shared_ptr<JsonEditorModel*> m_self = std::make_shared<JsonEditorModel*>(this);

    // One timer for the tree's change report and the text view's read: a new edit of either kind replaces it.
    Timer m_changeTimer;
    std::function<void()> m_pendingChange;
    Timer m_searchTimer;
};

} // namespace zelno
