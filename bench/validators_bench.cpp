#include "core/utils/validators.h"

#include <benchmark/benchmark.h>
#include <functional>

namespace {

// The validators run on every key press, so they must answer at once for any text up to a field's length. Each case
// is a text that made a backtracking pattern give up at its match limit, at the longest length a field takes.
constexpr int kFieldLength = 2048;

QString repeated(const QString& piece, const QString& prefix, const QString& suffix) {
    QString text = prefix;
    while (text.size() + piece.size() + suffix.size() <= kFieldLength)
        text += piece;
    return text + suffix;
}

void validate(benchmark::State& state, const std::function<bool(const QString&)>& validator, const QString& text) {
    for (auto _ : state) {
        bool accepted = validator(text);
        benchmark::DoNotOptimize(accepted);
    }
}

const QString kHttp = QStringLiteral("http://");

BENCHMARK_CAPTURE(validate, urlLongLabelOneLetterEnd, zelno::isUrl,
                  repeated(QStringLiteral("a"), kHttp, QStringLiteral(".a")));
BENCHMARK_CAPTURE(validate, urlHyphenatedLabel, zelno::isUrl,
                  repeated(QStringLiteral("a-"), kHttp, QStringLiteral(".1")));
BENCHMARK_CAPTURE(validate, urlManyLabels, zelno::isUrl, repeated(QStringLiteral("a."), kHttp, QStringLiteral("1")));
BENCHMARK_CAPTURE(validate, urlManyAtSigns, zelno::isUrl, repeated(QStringLiteral("a@"), kHttp, QStringLiteral("\n")));
BENCHMARK_CAPTURE(validate, domainManyLabels, zelno::isDomain,
                  repeated(QStringLiteral("a."), QString(), QStringLiteral("-\n")));
BENCHMARK_CAPTURE(validate, processPathManyFolders, zelno::isProcessPath,
                  repeated(QStringLiteral("a\\"), QStringLiteral("C:\\"), QStringLiteral("a .exe")));
BENCHMARK_CAPTURE(validate, processPathManySlashes, zelno::isProcessPath,
                  repeated(QStringLiteral("a/"), QStringLiteral("/"), QStringLiteral("/")));

} // namespace
