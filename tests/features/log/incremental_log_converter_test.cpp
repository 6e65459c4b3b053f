/*
 * Feeds a series of log buffers to one converter and compares each result with a plain parse of
 * the same buffer. The converter may carry work over from one buffer to the next, so the order of
 * buffers within a case matters. Entries wrongly kept, lost or doubled show up as a difference
 * from the plain parse.
 */
#include "features/log/data/incremental_log_converter.h"
#include "features/log/data/log_parser.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

qcore::LogMessage message(int second, const std::string& text, qcore::LogLevel level = qcore::INFO) {
    qcore::LogMessage log;
    log.set_level(level);
    log.set_message(text);
    log.mutable_time()->set_seconds(1714557600 + second);
    return log;
}

QList<LogEntity> parsedWhole(const QList<qcore::LogMessage>& buffer) {
    QList<LogEntity> entries;
    for (const auto& log : buffer)
        entries.append(LogParser::parseLogProto(log));
    return entries;
}

struct BufferSequenceCase {
    const char* name;
    std::vector<QList<qcore::LogMessage>> buffers;
};

class IncrementalLogConverterTest : public ::testing::TestWithParam<BufferSequenceCase> {};

// Whatever the sequence of buffers, each result is the whole buffer parsed.
TEST_P(IncrementalLogConverterTest, EachResultIsTheWholeBufferParsed) {
    // One converter has to serve all buffers of a case: a new one for each buffer would have
    // nothing to carry over, and the sequences would test nothing.
    IncrementalLogConverter converter;
    int step = 0;
    for (const auto& buffer : GetParam().buffers) {
        EXPECT_EQ(converter.convert(buffer), parsedWhole(buffer)) << "buffer " << step;
        ++step;
    }
}

const auto a = message(1, "a");
const auto b = message(2, "b");
const auto c = message(3, "c");
const auto d = message(4, "d");
const auto e = message(5, "e");
// The same text at the same time, another level.
const auto cWarning = message(3, "c", qcore::WARNING);
// The same text a second later.
const auto cLater = message(4, "c");

// In firstMessageRepeatsLater the buffer c, a, c is followed by one starting at a: the overlap is
// a, c, although c alone matches in two places. In sameTextAndTimeOtherLevel the last message
// differs from c by level alone, so keeping the old entry would leave info where warn is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, IncrementalLogConverterTest,
    ::testing::Values(BufferSequenceCase{"growing", {{}, {a}, {a, b}, {a, b, c}}},
                      BufferSequenceCase{"slidingWhenFull", {{a, b, c}, {b, c, d}, {c, d, e}}},
                      BufferSequenceCase{"severalAtOnce", {{a}, {a, b, c}, {c, d, e}}},
                      BufferSequenceCase{"clearedThenNew", {{a, b, c}, {}, {d}, {d, e}}},
                      BufferSequenceCase{"replacedWithoutOverlap", {{a, b}, {d, e}}},
                      BufferSequenceCase{"firstMessageRepeatsLater", {{c, a, c}, {a, c, cLater}, {c, cLater}}},
                      BufferSequenceCase{"sameTextAndTimeOtherLevel", {{a, b, c}, {a, b, cWarning}}},
                      BufferSequenceCase{"unchanged", {{a, b}, {a, b}, {a, b, c}}},
                      BufferSequenceCase{"aNewListenerStartsFromTheFullBuffer", {{b, c, d, e}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
