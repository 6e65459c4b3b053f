/*
 * Builds a one-line text of a record by appending to a single string. The constructor writes the
 * type name and the opening bracket, each field call adds one entry, and finish closes the
 * bracket. The typed overloads turn their value into text and end in the QString one, which alone
 * places separators.
 */
#include "singbox/model/record_text_form.h"

namespace zelno {

RecordTextForm::RecordTextForm(QStringView typeName)
    : text_(typeName.toString() + u'(') {}

RecordTextForm& RecordTextForm::field(QStringView name, const QString& value) {
    // The separator goes before each entry but the first, so no trailing comma has to be removed
    // at the end.
    if (!first_)
        text_ += u", ";
    first_ = false;
    text_ += name;
    text_ += u": ";
    text_ += value;
    return *this;
}

RecordTextForm& RecordTextForm::field(QStringView name, const std::optional<QString>& value) {
    return field(name, value.value_or(QStringLiteral("null")));
}

RecordTextForm& RecordTextForm::field(QStringView name, bool value) {
    return field(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

RecordTextForm& RecordTextForm::field(QStringView name, qint64 value) {
    return field(name, QString::number(value));
}

// Hours, minutes, seconds and microseconds: 0:10:00.000000.
RecordTextForm& RecordTextForm::field(QStringView name, std::chrono::microseconds value) {
    const qint64 micros = value.count();
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
    // counterpart does not fit in qint64.
    const quint64 magnitude = micros < 0 ? 0 - static_cast<quint64>(micros) : static_cast<quint64>(micros);
    const quint64 totalSeconds = magnitude / 1'000'000;
    // Hours are neither padded nor wrapped at 24: -1'500'000 gives -0:00:01.500000 and 90'000
    // seconds give 25:00:00.000000.
    const QString text = QStringLiteral("%1%2:%3:%4.%5")
                             .arg(micros < 0 ? QStringLiteral("-") : QString())
                             .arg(totalSeconds / 3600)
                             .arg(totalSeconds / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(totalSeconds % 60, 2, 10, QChar(u'0'))
                             .arg(magnitude % 1'000'000, 6, 10, QChar(u'0'));
    return field(name, text);
}

RecordTextForm& RecordTextForm::secret(QStringView name) {
    return field(name, QStringLiteral("***"));
}

// Changes the stored text, so call it once, after the last field.
QString RecordTextForm::finish() {
    text_ += u')';
    return text_;
}

} // namespace zelno
