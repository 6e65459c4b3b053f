#pragma once

#include <QString>
#include <exception>

namespace zelno {

// The text form of any error carried as an exception: what() for standard exceptions (the error types of this
// folder and FailureError give their text form there), the text itself for a thrown QString, "null" for none.
QString errorText(const std::exception_ptr& error);

// Errors count as equal when they are the same object or have the same text form.
bool sameError(const std::exception_ptr& a, const std::exception_ptr& b);

} // namespace zelno
