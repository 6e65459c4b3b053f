/*
 * Holds the input, text, slider and title rules of the setting dialogs as functions without state.
 */
#include "features/common/model/setting_dialog_rules.h"

#include <cmath>

namespace zelno {

QStringList SettingDialogRules::suggestions(const QString& typed, const QStringList& possibleValues) {
    // An empty text is contained in every value, so it offers the whole list once there are two or
    // more.
    const QString needle = typed.toLower();
    QStringList matching;
    for (const QString& value : possibleValues) {
        if (value.toLower().contains(needle))
            matching << value;
    }
    if (matching.size() >= 2)
        return matching;
    QStringList offered{typed};
    for (const QString& value : possibleValues) {
        if (value != typed)
            offered << value;
    }
    return offered;
}

std::optional<QString>
SettingDialogRules::textError(const QString& text, const QString& emptyError,
                              const std::function<std::optional<QString>(const QString&)>& validator) {
    if (text.isEmpty())
        return emptyError;
    // The validator never sees an empty text; without one, any other text passes.
    return validator ? validator(text) : std::nullopt;
}

// `divisions` must not be zero here, unlike in sliderStop.
double SettingDialogRules::sliderValue(double minimum, double maximum, int divisions, int index) {
    return minimum + (maximum - minimum) * index / divisions;
}

// For 10 on a slider from 1 to 60 in 60 steps, 9 * 60 / 59 is about 9.15, which rounds up to stop
// 10.
int SettingDialogRules::sliderStop(double minimum, double maximum, int divisions, double value) {
    if (!(maximum > minimum) || divisions <= 0)
        return 0;
    // The tolerance keeps a value lying on a stop at that stop despite rounding in the division.
    const double stop = std::ceil((value - minimum) * divisions / (maximum - minimum) - 1e-9);
    return static_cast<int>(std::clamp(stop, 0.0, static_cast<double>(divisions)));
}

std::optional<QString> SettingDialogRules::flagCode(const QString& title) {
    const QString trimmed = title.trimmed();
    if (!trimmed.endsWith(u')'))
        return std::nullopt;
    // Taking the last "(" lets a title hold earlier parentheses: "Congo (Brazzaville) (cg)" gives
    // "cg".
    const qsizetype open = trimmed.lastIndexOf(u'(');
    if (open < 0)
        return std::nullopt;
    const QString code = trimmed.mid(open + 1, trimmed.size() - open - 2).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace zelno
