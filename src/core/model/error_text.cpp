#include "core/model/error_text.h"

namespace zelno {

QString errorText(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (const QString& text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

bool sameError(const std::exception_ptr& a, const std::exception_ptr& b) {
    return a == b || (a && b && errorText(a) == errorText(b));
}

} // namespace zelno
