/*
 * Turns a std::type_info into a short readable name: demangled() gets the full C++ spelling, and
 * withoutScopes() then keeps what follows the last namespace separator outside template arguments.
 */
#include "state/plain_type_name.h"

#if defined(__GNUG__)
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#endif

namespace zelno {

namespace {

QString demangled(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free has to release it, not delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
    return QString::fromUtf8(type.name());
#else
    QString name = QString::fromUtf8(type.name());
    for (const auto prefix : {QStringLiteral("class "), QStringLiteral("struct "), QStringLiteral("enum ")})
        name.replace(prefix, QString());
    return name;
#endif
}

// Drops every "namespace::" that is not inside a template argument list.
QString withoutScopes(const QString& name) {
    int depth = 0;
    qsizetype segmentStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u':' && i + 1 < name.size() && name.at(i + 1) == u':') {
            // For "zelno::Entry<a::B>" the colons at 5 and 6 set the start to 7; those in "a::B"
            // are at depth 1 and are skipped.
            segmentStart = i + 2;
            ++i;
        }
    }
    return name.mid(segmentStart);
}

} // namespace

QString plainTypeName(const std::type_info& type) {
    return withoutScopes(demangled(type));
}

QString plainTemplateName(const std::type_info& type) {
    const QString name = demangled(type);
    // Cut first, so withoutScopes() sees just the part before the arguments; a negative index
    // means there is no list to cut.
    const qsizetype open = name.indexOf(u'<');
    return withoutScopes(open < 0 ? name : name.left(open));
}

} // namespace zelno
