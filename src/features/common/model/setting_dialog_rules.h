#pragma once

#include "state/text_form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>

namespace zelno {

// The rules of the setting dialogs, apart from the widgets that show them.
class SettingDialogRules final {
public:
    SettingDialogRules() = delete;

    // The suggestions of the input dialog for the typed text: the values containing it, ignoring case; when fewer
    // than two do, the typed text first and then every value that is not exactly it.
    static QStringList suggestions(const QString& typed, const QStringList& possibleValues);

    // The input dialog's first text: the formatter's text when it gives one, else the value's text form.
    template <typename T>
    static QString initialText(const T& value, const std::function<std::optional<QString>(const T&)>& formatter) {
        if (formatter) {
            if (auto text = formatter(value))
                return *text;
        }
        return describe(value);
    }

    // The input dialog's OK: a refused text closes with none; otherwise the mapped text, the text itself for a text
    // setting, and none for any other type without a mapping.
    template <typename T>
    static std::optional<T> okResult(const QString& text, const std::function<bool(const QString&)>& validator,
                                     const std::function<T(const QString&)>& mapTo) {
        if (validator && !validator(text))
            return std::nullopt;
        if (mapTo)
            return mapTo(text);
        if constexpr (std::is_same_v<T, QString>)
            return text;
        else
            return std::nullopt;
    }

    // The text dialog's check on OK: the error to show, or none when `text` may close the dialog.
    static std::optional<QString> textError(const QString& text, const QString& emptyError,
                                            const std::function<std::optional<QString>(const QString&)>& validator);

    // The value of stop `index` of a slider from `minimum` to `maximum` in `divisions` steps, and the first stop at or
    // above a value: stops lie less than one apart, so a whole value starts at a stop that reads as it when truncated
    // (10 starts at 10.83, not at 9.85).
    static double sliderValue(double minimum, double maximum, int divisions, int index);
    static int sliderStop(double minimum, double maximum, int divisions, double value);

    // The two-letter code inside the parentheses that end a title ("Germany (de)" -> "de"), or none.
    static std::optional<QString> flagCode(const QString& title);
};

} // namespace zelno
