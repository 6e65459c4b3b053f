#pragma once

#include <QString>

namespace zelno {

// Text validators. Each answers whether the whole text matches; none says why not. Only isUrl trims.

// 1 to 65535, no leading zero.
bool isPort(const QString& text);
// A port from 1 to 65000, optionally ":" and a second one.
bool isPortOrPortRange(const QString& text);
// An http, https or ftp link with a dotted host; trimmed and lower-cased first.
bool isUrl(const QString& text);
bool isDomain(const QString& text);
// "." and one label of at least two characters.
bool isDomainSuffix(const QString& text);
// An IPv4 address, optionally "/" and a prefix length.
bool isIpCidr(const QString& text);
// A Windows program path (exe, bat, cmd, com) or an absolute slash-separated path.
bool isProcessPath(const QString& text);
// Not empty and no "\".
bool isProcessName(const QString& text);

// An IP address masked for display: "1.*.*.4", "2001:***::*", else "*.*.*.*".
QString obscureIp(const QString& text);

} // namespace zelno
