#pragma once

#include "core/links/parsed_link.h"

#include <optional>

namespace zelno {

// The one grammar of subscription links: plain web links and deep links in the schemes the app registers.
//
//   LinkParser::parse(QStringLiteral("zelno://import/https://a.example/sub?token=1#Home"));
//   // -> ParsedLink{name: "Home", url: "https://a.example/sub?token=1"}
class LinkParser final {
public:
    LinkParser() = delete;

    // The schemes of deep links, in the order they are registered with the desktop.
    static const QStringList& deepLinkSchemes();

    // simple(text), else deep(text). None means the text is not a link (callers take it as content), as it is for
    // a text of more than a mebibyte of characters.
    static std::optional<ParsedLink> parse(const QString& text);
    // An http, https or ftp link in normal form; the name comes from its "name" query parameter.
    static std::optional<ParsedLink> simple(const QString& text);
    // A link in one of the deep-link schemes that carries a subscription link.
    static std::optional<ParsedLink> deep(const QString& text);
    // The form in which a subscription link is shared: scheme, host, path and query of `url` with `name` as its
    // fragment; user information and port are left out. "" when `url` is not a link.
    static QString generateSubShareLink(const QString& url, const QString& name);
};

} // namespace zelno
