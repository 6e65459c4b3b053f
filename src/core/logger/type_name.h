#pragma once

// The name of a type as logs show it: the class name without namespaces, with the type arguments of a class
// template spelt the same way, e.g. "PreferencesEntry<bool, bool>". A type that needs another spelling
// specialises TypeName next to its declaration.

#include "state/plain_type_name.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelno {

template <typename T> struct TypeName {
    static QString get() { return plainTypeName(typeid(T)); }
};

template <typename T> QString typeName() {
    return TypeName<T>::get();
}

template <template <typename...> class C, typename... Args> struct TypeName<C<Args...>> {
    static QString get() {
        const QStringList arguments{typeName<Args>()...};
        return plainTemplateName(typeid(C<Args...>)) + u'<' + arguments.join(QStringLiteral(", ")) + u'>';
    }
};

template <> struct TypeName<bool> {
    static QString get() { return QStringLiteral("bool"); }
};
template <> struct TypeName<int> {
    static QString get() { return QStringLiteral("int"); }
};
template <> struct TypeName<qint64> {
    static QString get() { return QStringLiteral("int"); }
};
template <> struct TypeName<double> {
    static QString get() { return QStringLiteral("double"); }
};
template <> struct TypeName<QString> {
    static QString get() { return QStringLiteral("String"); }
};
template <> struct TypeName<QDateTime> {
    static QString get() { return QStringLiteral("DateTime"); }
};
template <typename T> struct TypeName<QList<T>> {
    static QString get() { return QStringLiteral("List<") + typeName<T>() + u'>'; }
};
template <typename T> struct TypeName<std::optional<T>> {
    static QString get() { return typeName<T>() + u'?'; }
};

} // namespace zelno
