#include "state/text_form.h"

#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace zelno {

namespace {

// The error's object as a `Caught`, or null when a `catch (const Caught&)` would not take it. Read in place with
// libstdc++, which keeps the object's address as the pointer's only member and matches types as its catch clauses do:
// a rethrow would unwind, reading unwind tables spread over the whole program, on every start that logs an ordinary
// failure.
template <typename Caught> const Caught* caughtAs(const std::exception_ptr& error) {
#if defined(__GLIBCXX__)
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    void* object = nullptr;
    std::memcpy(&object, &error, sizeof object);
    const std::type_info* thrown = error.__cxa_exception_type();
    if (!thrown || !typeid(Caught).__do_catch(thrown, &object, 1))
        return nullptr;
    return static_cast<const Caught*>(object);
#else
    try {
        std::rethrow_exception(error);
    } catch (const Caught& caught) {
        return &caught;
    } catch (...) {
    }
    return nullptr;
#endif
}

} // namespace

QString describeError(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("null");
    if (const auto* exception = caughtAs<std::exception>(error))
        return QString::fromUtf8(exception->what());
    if (const auto* text = caughtAs<QString>(error))
        return *text;
    return QStringLiteral("unknown error");
}

} // namespace zelno
