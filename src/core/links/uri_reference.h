#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace zelno {

// A URI reference split into its parts exactly as written; nothing is percent-decoded or normalised.
//
//   auto uri = UriReference::parse(QStringLiteral("zelno://import/https://a.example/sub?x=1#Name"));
//   uri->authority();   // "import"
//   uri->path();        // "/https://a.example/sub"
class UriReference final {
public:
    // None when the scheme or the port is malformed.
    static std::optional<UriReference> parse(const QString& text);

    // In lower case; empty when there is none.
    const QString& scheme() const { return m_scheme; }
    // True when the scheme (or the start) is followed by "//".
    bool hasAuthority() const { return m_authority.has_value(); }
    QString authority() const { return m_authority.value_or(QString()); }
    // The text before the last "@" of the authority, as written; empty when there is none.
    QString userInfo() const;
    const QString& path() const { return m_path; }
    bool hasQuery() const { return m_query.has_value(); }
    QString query() const { return m_query.value_or(QString()); }
    bool hasFragment() const { return m_fragment.has_value(); }
    QString fragment() const { return m_fragment.value_or(QString()); }
    // The fragment as a person reads it, e.g. a name: see percentDecoded.
    QString decodedFragment() const { return percentDecoded(fragment()); }

    // The query read as an HTML form: "&"-separated parts split at their first "=", percent-decoded as UTF-8 with
    // "+" read as a blank; a part without "=" has the empty value, a part starting with "=" is skipped, and the last
    // value of a repeated key wins.
    QHash<QString, QString> queryParameters() const;

    // `text` with its percent-escapes decoded as UTF-8 ("Quartz%20Lane" -> "Quartz Lane"). An escape that is not one
    // ("100%", "%zz") or whose bytes are no UTF-8 character ("%FF") stays as written; "+" stays a "+".
    static QString percentDecoded(const QString& text);

private:
    QString m_scheme;
    std::optional<QString> m_authority;
    QString m_path;
    std::optional<QString> m_query;
    std::optional<QString> m_fragment;
};

} // namespace zelno
