#pragma once

#include "core/localization/app_locale.h"

#include <QString>
#include <exception>
#include <optional>

namespace zelno {

class TextLookup;

// Why the app does not start, told in the catalogue's words, for failures the user can act on: a data folder it
// cannot write in, a database written by a newer version, or one it cannot open (a folder in its place, a lock).
struct StartRefusal {
    // The language of the texts.
    AppLocale locale = AppLocale::en;
    QString title;
    QString message;
    // The label of the one button, which ends the app.
    QString close;

    friend bool operator==(const StartRefusal&, const StartRefusal&) = default;
};

// The refusal for `error` with the texts of `t` in `locale`, or none when the user could do nothing about it.
std::optional<StartRefusal> startRefusalOf(const std::exception_ptr& error, AppLocale locale, const TextLookup& t);

} // namespace zelno
