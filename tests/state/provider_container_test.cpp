/*
 * Runs provider containers through caching, delayed disposal, rebuilds, async states, time limits,
 * child scopes and observers. The shared providers are constants, while their state belongs to the
 * container a test creates, so tests reuse providers without sharing built values. Build counters
 * and failure switches are globals, and a test has to set the ones it depends on before the build
 * that reads them. Tests that advance time declare a VirtualScheduler ahead of the container, so
 * the scheduler is destroyed after it.
 */
#include "recording_observer.h"
#include "state/behavior_subject.h"
#include "state/provider_event_observer.h"
#include "state/providers.h"
#include "state/required_override.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;
using zelno::test::RecordingObserver;

namespace {

// The count is also the provider's value, so an unwanted second build would show up as a read of
// 2.
int g_counterBuilds = 0;
inline const auto counterProvider = Provider<int>("counterProvider", [](Ref&) { return ++g_counterBuilds; });

int g_delayedBuilds = 0;
inline const auto delayedProvider =
    Provider<int>("delayedProvider", [](Ref&) { return ++g_delayedBuilds; }).disposeDelay(10s);

enum class Protocol { tcp, udp, quic };

// The key is the optional itself, so an absent number is a key of its own with its own state.
inline const auto optionalFamily =
    Provider<QString>::family<std::optional<int>>("optionalFamily", [](Ref&, const std::optional<int>& key) {
        return key ? QString::number(*key) : QStringLiteral("none");
    });
inline const auto protocolsFamily = Provider<int>::family<std::vector<Protocol>>(
    "protocolsFamily", [](Ref&, const std::vector<Protocol>& protocols) { return static_cast<int>(protocols.size()); });

class Counter : public Notifier<int> {
public:
    int build(Ref& ref) override {
        ++builds;
        // Watching makes a change of the source run build() again, and the new result replaces
        // whatever increment() had set: 101 becomes 200 when the source goes from 1 to 2.
        return ref.watch(sourceProvider()) * 100;
    }
    void increment() { setState(state() + 1); }
    // Kept in the object instead of a global, so it reaches 2 only if the same notifier is reused
    // for the rebuild.
    int builds = 0;
    // Defined after sourceValueProvider, which is declared below this class and so cannot be named
    // inside build().
    static const Provider<int>& sourceProvider();
};

BehaviorSubject<int>* g_source = nullptr;
// A plain variable that no provider can watch: after changing it, a test must invalidate
// sourceValueProvider for the new number to be seen.
int g_sourceValue = 1;
inline const auto sourceValueProvider = Provider<int>("sourceValueProvider", [](Ref&) { return g_sourceValue; });
const Provider<int>& Counter::sourceProvider() {
    return sourceValueProvider;
}

inline const auto counterNotifierProvider = NotifierProvider<Counter>("counterNotifierProvider");

class Mutable : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};
inline const auto mutableProvider = NotifierProvider<Mutable>("mutableProvider");
// Counts the builds of parityTextProvider, not those of parityProvider.
int g_parityBuilds = 0;
// Narrows the number to a bool, so moving from 0 to 2 to 4 yields true each time and gives
// dependents nothing new.
inline const auto parityProvider =
    Provider<bool>("parityProvider", [](Ref& ref) { return ref.watch(mutableProvider) % 2 == 0; });
inline const auto parityTextProvider = Provider<QString>("parityTextProvider", [](Ref& ref) {
    ++g_parityBuilds;
    return ref.watch(parityProvider) ? QStringLiteral("even") : QStringLiteral("odd");
});

// The wait is twice the 1000ms limit used by the tests, so the limit runs out first and the work
// ends one more limit later.
inline const auto slowProvider = FutureProvider<int>("slowProvider", [](Ref&) -> QCoro::Task<int> {
    co_await sleepFor(2s);
    co_return 42;
});

inline const auto secretProvider =
    Provider<QString>("secretProvider", [](Ref&) { return QStringLiteral("hunter2"); }).secret();
inline const auto plainProvider = Provider<QString>("plainProvider", [](Ref&) { return QStringLiteral("visible"); });

inline const RequiredOverride<QString> environmentProvider("environmentProvider");

} // namespace

TEST(ProviderContainer, BuildsOnceAndSharesTheValue) {
    g_counterBuilds = 0;
    ProviderContainer container;
    EXPECT_EQ(container.read(counterProvider), 1);
    EXPECT_EQ(container.read(counterProvider), 1);
    EXPECT_EQ(g_counterBuilds, 1);
}

TEST(ProviderContainer, DisposeDelayKeepsProviderForTenSecondsAfterLastListener) {
    VirtualScheduler time;
    g_delayedBuilds = 0;
    ProviderContainer container;
    {
        // The subscription ends with this block, which starts the ten second delay at time 0.
        auto first = container.listen(delayedProvider, [](const int*, const int&) {});
    }
    time.advance(9s);
    ASSERT_TRUE(container.exists(delayedProvider));
    {
        // Returns within the delay: same state, no rebuild.
        auto again = container.listen(delayedProvider, [](const int*, const int&) {});
        EXPECT_EQ(again.read(), 1);
    }
    // The second listener left at 9s and the delay started over in full. This step reaches
    // 18.999s, long past ten seconds from the first departure, and the state must still be there;
    // one more millisecond completes the new delay at 19s.
    time.advance(9999ms);
    EXPECT_TRUE(container.exists(delayedProvider));
    time.advance(1ms);
    EXPECT_FALSE(container.exists(delayedProvider));
    // The state is gone, so this read builds again, and the counter gives 2.
    EXPECT_EQ(container.read(delayedProvider), 2);
}

TEST(ProviderContainer, FamiliesFindTheSameStateForEqualKeys) {
    ProviderContainer container;
    // Addresses are compared because a family hands out one provider object for equal keys. The
    // plain 3 converts to an optional holding 3 and so finds the same object.
    EXPECT_EQ(&optionalFamily(std::optional<int>(3)), &optionalFamily(3));
    EXPECT_NE(&optionalFamily(std::nullopt), &optionalFamily(3));
    EXPECT_EQ(container.read(optionalFamily(std::nullopt)), "none");
    EXPECT_EQ(container.read(optionalFamily(3)), "3");

    std::vector<Protocol> a{Protocol::tcp, Protocol::quic};
    std::vector<Protocol> b{Protocol::tcp, Protocol::quic};
    EXPECT_EQ(&protocolsFamily(a), &protocolsFamily(b));
    // Vectors compare element by element, so the same protocols in another order form a different
    // key.
    EXPECT_NE(&protocolsFamily(a), &protocolsFamily({Protocol::quic, Protocol::tcp}));
    EXPECT_EQ(container.read(protocolsFamily(b)), 2);
}

TEST(ProviderContainer, NotifierSurvivesRebuildsOfItsState) {
    g_sourceValue = 1;
    ProviderContainer container;
    auto sub = container.listen(counterNotifierProvider, [](const int*, const int&) {});
    Counter& notifier = container.notifier(counterNotifierProvider);
    EXPECT_EQ(container.read(counterNotifierProvider), 100);
    notifier.increment();
    EXPECT_EQ(container.read(counterNotifierProvider), 101);

    g_sourceValue = 2;
    container.invalidate(sourceValueProvider);
    EXPECT_EQ(container.read(counterNotifierProvider), 200);
    // The rebuild replaces the state but not the notifier, so references to it stay valid. The two
    // builds are the first one and the one caused by the invalidation.
    EXPECT_EQ(&container.notifier(counterNotifierProvider), &notifier);
    EXPECT_EQ(notifier.builds, 2);
}

TEST(ProviderContainer, DerivedProviderNotifiesOnlyWhenItsValueChanges) {
    g_parityBuilds = 0;
    ProviderContainer container;
    std::vector<QString> seen;
    auto sub = container.listen(parityTextProvider, [&](const QString*, const QString& next) { seen.push_back(next); });
    auto& source = container.notifier(mutableProvider);
    source.set(2); // parity stays even: parityTextProvider must not rebuild
    source.set(4);
    // The single build is the one made when listening began, with the number still 0.
    EXPECT_EQ(g_parityBuilds, 1);
    source.set(5);
    // The initial "even" is missing because listen() without its third argument reports only later
    // changes.
    EXPECT_EQ(seen, (std::vector<QString>{"odd"}));
    EXPECT_EQ(g_parityBuilds, 2);
}

TEST(ProviderContainer, FutureWithLimitFailsOnTimeWithoutCancellingTheWork) {
    VirtualScheduler time;
    ProviderContainer container;
    bool timedOut = false;
    // The coroutine runs at once up to its first suspension, and dropping the returned task does
    // not stop it. Container and flag are passed as parameters because the lambda object dies at
    // the end of this statement: captures would dangle after the first wait, while parameters live
    // in the coroutine frame. The objects they refer to must still outlive the coroutine.
    [](ProviderContainer& c, bool& flag) -> QCoro::Task<> {
        try {
            co_await c.future(slowProvider, 1000ms);
        } catch (const TimeoutError&) {
            flag = true;
        }
    }(container, timedOut);
    time.advance(1000ms);
    EXPECT_TRUE(timedOut);
    // The limit ends only the waiting. The provider's own two second build goes on, and the next
    // 1000ms completes it.
    EXPECT_TRUE(container.read(slowProvider).isLoading());
    time.advance(1000ms);
    ASSERT_TRUE(container.read(slowProvider).isData());
    EXPECT_EQ(container.read(slowProvider).requireValue(), 42);
    int late = 0;
    // The value is already there, so the coroutine finishes within this statement, with no time
    // advanced.
    [](ProviderContainer& c, int& out) -> QCoro::Task<> { out = co_await c.future(slowProvider, 1000ms); }(container,
                                                                                                           late);
    EXPECT_EQ(late, 42);
}

TEST(ProviderContainer, OverrideAtRootAndChildScopeSeeingRootProviders) {
    try {
        // This container has no override, so the read must throw; the line after it is reached
        // only if it does not.
        ProviderContainer().read(environmentProvider);
        ADD_FAILURE() << "a required override read without one";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "override environmentProvider");
    }
    g_counterBuilds = 0;
    ProviderContainer root({environmentProvider.overrideWithValue("dev")});
    EXPECT_EQ(root.read(environmentProvider), "dev");
    RecordingObserver observer;
    ProviderContainer child(&root, {}, {&observer});
    EXPECT_EQ(child.read(environmentProvider), "dev");
    EXPECT_EQ(child.read(counterProvider), 1);
    // The root reads 1 and not 2, so the value first built through the child is shared with it.
    EXPECT_EQ(root.read(counterProvider), 1);
    // The child's observer hears of counterProvider, first read through the child, but not of
    // environmentProvider, which the root had read before the child existed.
    EXPECT_EQ(observer.lines, QStringList{"didAddProvider : counterProvider : 1"});
}

TEST(ProviderEventObserver, WritesTheThreeLineFormsAndMasksSecrets) {
    // Static because the message handler is a plain function pointer, to which a capturing lambda
    // cannot convert. It outlives the test body and is therefore cleared first.
    static QStringList lines;
    lines.clear();
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (QByteArray(context.category) == "providers")
            lines << message;
    });
    QLoggingCategory::setFilterRules("providers.debug=true");
    {
        // Declared before the container and so destroyed after it: the dispose lines are written
        // while the container goes away, with the observer alive and the handler still installed.
        ProviderEventObserver observer;
        ProviderContainer container({}, {&observer});
        container.read(secretProvider);
        container.read(plainProvider);
        // Asking for the notifier builds its state first, which gives the add line with 0 ahead of
        // the update to 7.
        container.notifier(mutableProvider).set(7);
        {
            auto sub = container.listen(slowProvider, [](const auto*, const auto&) {});
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines.value(0), "didAddProvider : secretProvider : ********");
    EXPECT_EQ(lines.value(1), "didAddProvider : plainProvider : visible");
    EXPECT_EQ(lines.value(2), "didAddProvider : mutableProvider : 0");
    EXPECT_EQ(lines.value(3), "didUpdateProvider : mutableProvider : 0 -> 7");
    EXPECT_EQ(lines.value(4), "didAddProvider : slowProvider : AsyncLoading()");
    // Searches the whole list, so the test does not depend on the order in which providers are
    // disposed.
    EXPECT_TRUE(lines.contains("didDisposeProvider : secretProvider"));
    EXPECT_FALSE(lines.join('\n').contains("hunter2"));
}

namespace {

// A value whose text form counts how often it is built.
struct CountedText {
    int value = 0;
    bool operator==(const CountedText&) const = default;
};
int g_countedTexts = 0;
// Must stay in the namespace of CountedText: templates in headers included earlier can find it
// only by argument-dependent lookup.
QString textOf(const CountedText& counted) {
    ++g_countedTexts;
    return QStringLiteral("counted %1").arg(counted.value);
}
class CountedHolder : public Notifier<CountedText> {
public:
    CountedText build(Ref&) override { return {}; }
    void set(int value) { setState({value}); }
};
inline const auto countedProvider = NotifierProvider<CountedHolder>("countedProvider");

} // namespace

TEST(ProviderEventObserver, BuildsTextFormsOnlyWhileItsCategoryIsOnOrAnotherObserverWantsThem) {
    const QStringList fullLines{"didAddProvider : countedProvider : counted 0",
                                "didUpdateProvider : countedProvider : counted 0 -> counted 7",
                                "didDisposeProvider : countedProvider"};
    struct Case {
        const char* rules;
        bool alsoRecording;
        // Expected to be true as soon as one consumer wants the text, be it the log category or
        // the recording observer.
        bool textsBuilt;
        QStringList printed;
        QStringList recorded;
    };
    // The last row separates the two consumers: with the category off nothing is printed, yet the
    // recorder still gets all three lines.
    const Case cases[] = {
        {"providers.debug=false", false, false, {}, {}},
        {"providers.debug=true", false, true, fullLines, {}},
        {"providers.debug=false", true, true, {}, fullLines},
    };
    static QStringList printed;
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (QByteArray(context.category) == "providers")
            printed << message;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        printed.clear();
        // Reset for each row, since a count left from the row before would make the check below
        // pass or fail for the wrong reason.
        g_countedTexts = 0;
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        ProviderEventObserver observer;
        RecordingObserver recording;
        std::vector<ProviderObserver*> observers{&observer};
        if (c.alsoRecording)
            observers.push_back(&recording);
        {
            // The container has to be gone before the checks, because its destruction produces the
            // third expected line, the disposal.
            ProviderContainer container({}, observers);
            container.read(countedProvider);
            container.notifier(countedProvider).set(7);
        }
        EXPECT_EQ(g_countedTexts > 0, c.textsBuilt);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(recording.lines, c.recorded);
    }
    // Filter rules and message handler are process-wide, so both are put back for the tests that
    // follow.
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(previous);
}

namespace {

// Created on first use and shared by the provider and the test, which pushes values and errors in
// from outside.
BehaviorSubject<int>& numbers() {
    static BehaviorSubject<int> subject;
    return subject;
}
inline const auto numbersProvider = StreamProvider<int>("numbersProvider", [](Ref&) { return numbers().stream(); });

int g_reloads = 0;
class Loader : public AsyncNotifier<QString> {
public:
    QCoro::Task<QString> build(Ref&) override {
        // Copied before the wait: another reload may raise the global counter while this build is
        // suspended, and each build must keep its own round.
        const int round = ++g_reloads;
        co_await sleepFor(100ms);
        // Rounds 1 and 2 succeed, so the failure in round 3 meets data that can be kept.
        if (round == 3)
            throw std::runtime_error("load failed");
        co_return QStringLiteral("round %1").arg(round);
    }
};
inline const auto loaderProvider = AsyncNotifierProvider<Loader>("loaderProvider").autoDispose();

} // namespace

TEST(ProviderContainer, StreamProviderFollowsItsStreamAndKeepsDataThroughErrors) {
    ProviderContainer container;
    std::vector<QString> seen;
    // The final true calls the listener at once with the current state, which is why
    // AsyncLoading() is the first entry.
    auto sub = container.listen(
        numbersProvider, [&](const auto*, const AsyncValue<int>& next) { seen.push_back(textOf(next)); }, true);
    numbers().add(1);
    numbers().addError(std::make_exception_ptr(std::runtime_error("lost")));
    EXPECT_EQ(seen, (std::vector<QString>{"AsyncLoading()", "AsyncData(value: 1)", "AsyncError(error: lost)"}));
    const auto last = container.read(numbersProvider);
    // The text of the error state shows only the error, so the retained 1 has to be checked
    // separately.
    EXPECT_EQ(*last.valueOrNull(), 1);
}

TEST(ProviderContainer, AsyncNotifierReloadsKeepingPreviousDataAndDisposesWhenUnused) {
    VirtualScheduler time;
    g_reloads = 0;
    ProviderContainer container;
    {
        auto sub = container.listen(loaderProvider, [](const auto*, const auto&) {});
        time.advance(100ms);
        EXPECT_EQ(sub.read().requireValue(), "round 1");
        container.invalidate(loaderProvider);
        // The reload shows as loading while "round 1" stays readable until the second build ends.
        EXPECT_TRUE(sub.read().isLoading());
        EXPECT_EQ(*sub.read().valueOrNull(), "round 1");
        time.advance(100ms);
        EXPECT_EQ(sub.read().requireValue(), "round 2");
        container.invalidate(loaderProvider);
        // Nothing reads the provider between the invalidation and this step, so a provider with a
        // listener has to start its rebuild unprompted; otherwise the 100ms wait would not be over
        // yet.
        time.advance(100ms);
        EXPECT_TRUE(sub.read().isError());
        EXPECT_EQ(*sub.read().valueOrNull(), "round 2");
    }
    // Runs the work already due before looking, so that the test does not demand disposal at the
    // very moment the subscription ends.
    time.runDue();
    EXPECT_FALSE(container.exists(loaderProvider));
}

TEST(ProviderContainer, RefListenAndLifecycleCallbacks) {
    // Declared before the container because the container's destruction can still call onDispose,
    // which writes here.
    QStringList events;
    const auto watcher = Provider<int>("watcher", [&events](Ref& ref) {
        // A listener reacts to a change without rebuilding the provider, unlike watch(): the move
        // from 0 to 3 adds one event and no "disposed". A missing previous value would be written
        // as -1.
        ref.listen(mutableProvider, [&events](const int* previous, const int& next) {
            events << QStringLiteral("%1->%2").arg(previous ? *previous : -1).arg(next);
        });
        ref.onDispose([&events] { events << "disposed"; });
        return 0;
    });
    // Providers outlive the containers that use them.
    ProviderContainer container;
    container.read(watcher);
    container.notifier(mutableProvider).set(3);
    container.invalidate(watcher);
    container.notifier(mutableProvider).set(4);
    // "3->4" appears once, so the listener of the discarded build is gone and only that of the new
    // build is active.
    EXPECT_EQ(events, (QStringList{"0->3", "disposed", "3->4"}));
}

TEST(ProviderContainer, ListenerThatStartsWatchingDuringAChangeIsNotRebuiltByIt) {
    int builds = 0;
    const auto follower = Provider<int>("follower", [&builds](Ref& ref) {
        ++builds;
        return ref.watch(mutableProvider);
    });
    ProviderContainer container;
    // Starts empty and is filled from inside the callback; it is held out here so that the
    // subscription lasts beyond that call.
    std::optional<ProviderSubscription<int>> late;
    auto sub = container.listen(mutableProvider, [&](const int*, const int&) {
        if (!late)
            late = container.listen(follower, [](const int*, const int&) {});
    });
    // The listener starts the follower in the middle of this change. The follower's first build
    // already reads 1, so passing the same change on to it would cause a needless second build.
    container.notifier(mutableProvider).set(1);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(late->read(), 1);
    late.reset();
}

namespace {

// The same failure, thrown by one build and yielded as a value by the other, at once or after a wait.
class ThrowingSetUp : public AsyncNotifier<int> {
public:
    // The co_await makes this a coroutine even when the wait is skipped, so the exception is
    // always stored in the returned task and never leaves the call itself.
    QCoro::Task<int> build(Ref&) override {
        if (s_wait)
            co_await sleepFor(100ms);
        throw std::runtime_error("the desktop has no system tray");
    }
    // Read by both set-up notifiers, so one assignment switches the two builds together.
    static inline bool s_wait = false;
};

// The build result is a whole AsyncValue, so a failure can be returned as an ordinary value
// without throwing.
class YieldingSetUp : public SettledAsyncNotifier<int> {
public:
    QCoro::Task<AsyncValue<int>> build(Ref&) override {
        if (ThrowingSetUp::s_wait)
            co_await sleepFor(100ms);
        co_return AsyncValue<int>::error(std::runtime_error("the desktop has no system tray"));
    }
};

inline const auto throwingSetUpProvider = AsyncNotifierProvider<ThrowingSetUp>("setUpProvider");
// Has the same name as the throwing provider because the name is part of the observer's lines,
// which are compared between the two.
inline const auto yieldingSetUpProvider = AsyncNotifierProvider<YieldingSetUp>("setUpProvider");

struct FailedSetUpCase {
    const char* name;
    const AsyncNotifierProvider<ThrowingSetUp>* thrown;
    const AsyncNotifierProvider<YieldingSetUp>* yielded;
    bool wait;
};

class FailedSetUpTest : public ::testing::TestWithParam<FailedSetUpCase> {
protected:
    // What a watcher, an observer, a future() awaiter and a settled() awaiter see.
    template <typename P> QStringList seenBy(const P& provider) {
        VirtualScheduler time;
        RecordingObserver observer;
        ProviderContainer container({}, {&observer});
        QStringList seen;
        auto sub = container.listen(
            provider, [&](const auto*, const auto& next) { seen << textOf(next); }, true);
        // Stays "pending" if the coroutine never resumes, so an awaiter that hangs shows up in the
        // compared list.
        QString awaited = QStringLiteral("pending");
        [](ProviderContainer& c, const P& p, QString& out) -> QCoro::Task<> {
            try {
                // An error state comes out of future() as an exception, whereas settled() below
                // returns the state itself and needs no catch for it.
                co_await c.future(p);
                out = QStringLiteral("value");
            } catch (const std::runtime_error& error) {
                out = QStringLiteral("runtime_error: ") + QString::fromUtf8(error.what());
            }
        }(container, provider, awaited);
        QString settled = QStringLiteral("pending");
        [](ProviderContainer& c, const P& p, QString& out) -> QCoro::Task<> {
            const auto state = co_await c.settled(p);
            out = textOf(state);
        }(container, provider, settled);
        // Long enough for the 100ms wait of the delayed case; the immediate case has already
        // failed by now.
        time.advance(100ms);
        seen << QStringLiteral("future: ") + awaited << QStringLiteral("settled: ") + settled;
        // The lines are copied before the container is destroyed, so its disposal lines are not
        // part of the result.
        return seen + observer.lines;
    }
};

TEST_P(FailedSetUpTest, AYieldedErrorLooksToEveryoneLikeAThrownOne) {
    // Must come before both calls, because the builds read the switch as soon as they start.
    ThrowingSetUp::s_wait = GetParam().wait;
    const QStringList thrown = seenBy(*GetParam().thrown);
    const QStringList yielded = seenBy(*GetParam().yielded);

    EXPECT_EQ(yielded, thrown);
    // A build that fails before its first wait has failed by the time the watcher starts.
    QStringList expected = GetParam().wait ? QStringList{QStringLiteral("AsyncLoading()")} : QStringList();
    expected << QStringLiteral("AsyncError(error: the desktop has no system tray)")
             << QStringLiteral("future: runtime_error: the desktop has no system tray")
             << QStringLiteral("settled: AsyncError(error: the desktop has no system tray)");
    // Only the leading entries are spelled out: three for an immediate failure, four with the
    // loading state in front. The observer lines behind them are covered by the comparison of the
    // two lists above.
    EXPECT_EQ(thrown.mid(0, expected.size()), expected) << thrown.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Builds, FailedSetUpTest,
    ::testing::Values(FailedSetUpCase{"atOnce", &throwingSetUpProvider, &yieldingSetUpProvider, false},
                      FailedSetUpCase{"afterAWait", &throwingSetUpProvider, &yieldingSetUpProvider, true}),
    [](const auto& info) { return std::string(info.param.name); });

class SettledCount : public SettledAsyncNotifier<int> {
public:
    QCoro::Task<AsyncValue<int>> build(Ref&) override {
        co_await sleepFor(100ms);
        // Checked after the wait, so the switch has to hold its value until the build resumes.
        if (s_throw)
            throw std::runtime_error("thrown anyway");
        co_return AsyncValue<int>::data(7);
    }
    static inline bool s_throw = false;
};
inline const auto settledCountProvider = AsyncNotifierProvider<SettledCount>("settledCountProvider");

} // namespace

TEST(ProviderContainer, ASettledBuildGivesItsDataAndStillCatchesWhatItThrows) {
    VirtualScheduler time;
    ProviderContainer container;
    SettledCount::s_throw = false;
    auto sub = container.listen(settledCountProvider, [](const auto*, const auto&) {});
    int value = 0;
    [](ProviderContainer& c, int& out) -> QCoro::Task<> { out = co_await c.future(settledCountProvider); }(container,
                                                                                                           value);
    time.advance(100ms);
    EXPECT_EQ(value, 7);

    // Set before the invalidation so that the second build throws, while the first has already
    // delivered 7.
    SettledCount::s_throw = true;
    container.invalidate(settledCountProvider);
    time.advance(100ms);
    EXPECT_EQ(textOf(sub.read()), QStringLiteral("AsyncError(error: thrown anyway)"));
    // The 7 of the first build stays readable beneath the error, even though this error was thrown
    // and not returned.
    EXPECT_EQ(*sub.read().valueOrNull(), 7);
}

TEST(ProviderContainer, SettledWithLimitYieldsTheTimeOutWithoutCancellingTheWork) {
    VirtualScheduler time;
    ProviderContainer container;
    std::optional<AsyncValue<int>> first;
    [](ProviderContainer& c, std::optional<AsyncValue<int>>& out) -> QCoro::Task<> {
        out = co_await c.settled(slowProvider, 1000ms);
    }(container, first);
    time.advance(999ms);
    // One millisecond before the limit nothing has been delivered, not even a loading state.
    EXPECT_FALSE(first);
    time.advance(1ms);
    ASSERT_TRUE(first);
    // A time-out reaches a settled() awaiter as an error state, not as an exception. It exists
    // only in this result: the provider itself is still loading.
    EXPECT_EQ(textOf(*first), QStringLiteral("AsyncError(error: TimeoutException after 1000ms: Future not completed)"));
    EXPECT_TRUE(container.read(slowProvider).isLoading());
    // Brings the total to 2000ms, the full length of the provider's wait.
    time.advance(1000ms);
    EXPECT_EQ(container.read(slowProvider).requireValue(), 42);

    std::optional<AsyncValue<int>> later;
    [](ProviderContainer& c, std::optional<AsyncValue<int>>& out) -> QCoro::Task<> {
        out = co_await c.settled(slowProvider, 1000ms);
    }(container, later);
    // Filled without advancing time, since a finished provider answers at once and the limit plays
    // no part.
    ASSERT_TRUE(later);
    EXPECT_EQ(textOf(*later), QStringLiteral("AsyncData(value: 42)"));
}
