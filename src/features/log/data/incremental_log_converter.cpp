#include "features/log/data/incremental_log_converter.h"

#include "features/log/data/log_parser.h"

#include <functional>
#include <string_view>

namespace zelno {

IncrementalLogConverter::Print IncrementalLogConverter::printOf(const qcore::LogMessage& message) {
    return Print{.seconds = message.time().seconds(),
                 .nanos = message.time().nanos(),
                 .level = int(message.level()),
                 .type = int(message.type()),
                 .textHash = std::hash<std::string_view>{}(message.message())};
}

QList<LogEntity> IncrementalLogConverter::convert(const QList<qcore::LogMessage>& buffer) {
    // The earlier messages still in the buffer are the tail of the last one: its first message is found among the
    // last ones kept, and the last message kept must sit where the tail ends.
    qsizetype dropped = m_prints.size();
    if (!buffer.isEmpty()) {
        const Print first = printOf(buffer.constFirst());
        for (qsizetype start = 0; start < m_prints.size(); ++start) {
            const qsizetype kept = m_prints.size() - start;
            if (m_prints[start] == first && kept <= buffer.size() &&
                printOf(buffer[kept - 1]) == m_prints.constLast()) {
                dropped = start;
                break;
            }
        }
    }
    m_entries.remove(0, dropped);
    m_prints.remove(0, dropped);
    for (qsizetype index = m_prints.size(); index < buffer.size(); ++index) {
        m_entries.append(LogParser::parseLogProto(buffer[index]));
        m_prints.append(printOf(buffer[index]));
    }
    return m_entries;
}

} // namespace zelno
