#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace zelno {

// A map from entry key to text that keeps its entries in the catalogue's order. Each read of a map member builds a new
// one, so changing it changes nothing else.
class TextMap {
public:
    using Entry = std::pair<QString, QString>;

    TextMap() = default;
    explicit TextMap(QList<Entry> entries)
        : entries_(std::move(entries)) {}

    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    QList<QString> keys() const;
    // Replaces the text of a key, or appends the key.
    void insert(const QString& key, const QString& text);

    qsizetype size() const { return entries_.size(); }
    QList<Entry>::const_iterator begin() const { return entries_.cbegin(); }
    QList<Entry>::const_iterator end() const { return entries_.cend(); }
    const QList<Entry>& entries() const { return entries_; }

    friend bool operator==(const TextMap&, const TextMap&) = default;

private:
    QList<Entry> entries_;
};

} // namespace zelno
