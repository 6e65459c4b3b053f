#pragma once

#include <QString>

namespace zelno {

// Byte counts and rates in units growing by 1024 (B, KiB, ... YiB), at most two decimals, no blank before the
// unit: 1536 -> "1.5KiB".
class ByteFormatter final {
public:
    ByteFormatter() = delete;

    // In the largest unit in which the value is at least 1.
    static QString size(qint64 bytes);
    // Always in GiB.
    static QString sizeGB(qint64 bytes);
    // "<used in GiB> / <total in GiB>"
    static QString sizeOf(qint64 used, qint64 total);
    // Like size, followed by "/s".
    static QString speed(qint64 bytesPerSecond);
};

} // namespace zelno
