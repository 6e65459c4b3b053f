/*
 * Gives exception pointers a text form, and an equality that falls back on that text.
 */
#include "core/model/error_text.h"

#include "state/text_form.h"

namespace zelno {

QString errorText(const std::exception_ptr& error) {
    return describeError(error);
}

bool sameError(const std::exception_ptr& a, const std::exception_ptr& b) {
    // Two nulls match by the first test; a null and an error never match, even if the error's text
    // is "null".
    return a == b || (a && b && errorText(a) == errorText(b));
}

} // namespace zelno
