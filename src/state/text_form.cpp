#include "state/text_form.h"

#include <stdexcept>

namespace zelno {

QString describeError(const std::exception_ptr& error) {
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

} // namespace zelno
