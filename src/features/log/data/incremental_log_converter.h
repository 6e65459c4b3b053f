#pragma once

#include "features/log/model/log_entity.h"
#include "qcore.pb.h"

#include <QList>
#include <cstddef>

namespace zelno {

// Converts the core's log buffer, which arrives whole after every message, parsing only the messages that are new
// since the last buffer and taking the others from the last result. The buffer is a window sliding over the core's
// messages: new ones join at the end, the oldest leave at the start, and a clear empties it. At a thousand messages
// a second, converting the whole buffer each time kept the UI thread busy.
class IncrementalLogConverter final {
public:
    QList<LogEntity> convert(const QList<qcore::LogMessage>& buffer);

private:
    // What tells one message from another without keeping its text.
    struct Print {
        qint64 seconds = 0;
        qint32 nanos = 0;
        int level = 0;
        int type = 0;
        std::size_t textHash = 0;

        bool operator==(const Print&) const = default;
    };
    static Print printOf(const qcore::LogMessage& message);

    QList<LogEntity> m_entries;
    QList<Print> m_prints;
};

} // namespace zelno
