#pragma once

#include <QString>

namespace zelno {

// A subscription link found in a text, with the profile name it proposes ("" when none).
struct ParsedLink {
    QString name;
    QString url;

    friend bool operator==(const ParsedLink&, const ParsedLink&) = default;
};

// "ParsedLink(name: <name>, url: <masked url>)".
QString textOf(const ParsedLink& link);

} // namespace zelno
