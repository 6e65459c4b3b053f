#pragma once

#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>

namespace zelno {

// Builds the diagnostic text form of a record: "Type(first: value, second: value)".
class RecordTextForm {
public:
    explicit RecordTextForm(QStringView typeName);

    RecordTextForm& field(QStringView name, const QString& value);
    RecordTextForm& field(QStringView name, const std::optional<QString>& value);
    RecordTextForm& field(QStringView name, bool value);
    RecordTextForm& field(QStringView name, qint64 value);
    RecordTextForm& field(QStringView name, std::chrono::microseconds value);
    // Anything with a text form of its own: enumerations, ranges, nested records.
    template <typename T> RecordTextForm& field(QStringView name, const T& value) { return field(name, textOf(value)); }
    // Secrets never reach a text form, not even their length.
    RecordTextForm& secret(QStringView name);

    QString finish();

private:
    QString text_;
    bool first_ = true;
};

} // namespace zelno
