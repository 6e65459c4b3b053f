#pragma once

// The provider kinds. A provider is declared once, as an `inline const` variable named after what it provides,
// next to the feature that owns it; its first read in a container builds its value.
//
// A provider whose header many files include is declared `extern const` there and defined in the owner's source file:
// an inline one is built under a guard of its own in every file that includes it, and a start runs all of that code.
//   extern const Provider<std::shared_ptr<Navigation>> navigationProvider;   // navigation.h
//
// Plain: a value computed from other providers.
//   inline const auto serviceRunningProvider = Provider<bool>("serviceRunningProvider", [](Ref& ref) {
//       const auto connection = ref.watch(connectionNotifierProvider);   // named: valueOrNull() points into it
//       return connection.valueOrNull() && ...;
//   });
//
// Future: an asynchronous value; readers see AsyncValue<T>.
//   inline const auto profileRepositoryProvider = FutureProvider<ProfileRepository*>("profileRepositoryProvider",
//       [](Ref& ref) -> QCoro::Task<ProfileRepository*> { co_return ...; });
//
// Stream: the newest value of a stream; readers see AsyncValue<T>.
//   inline const auto activeProfileProvider = StreamProvider<std::optional<ProfileEntity>>("activeProfileProvider",
//       [](Ref& ref) { return ref.watch(profileRepositoryProvider).requireValue()->watchActive().distinct(); });
//
// Notifier: state T plus operations; the notifier object lives as long as the provider, across rebuilds.
//   class DebugModeNotifier : public Notifier<bool> {
//   public:
//       bool build(Ref& ref) override { return ...; }
//       void update(bool value) { setState(value); }
//   };
//   inline const auto debugModeNotifierProvider = NotifierProvider<DebugModeNotifier>("debugModeNotifierProvider");
//
// Async notifier: state AsyncValue<T> from a task, plus operations. Where failing is ordinary, a SettledAsyncNotifier
// builds the AsyncValue<T> itself and yields the failure as its error, unthrown.
//   class AppDirectories : public AsyncNotifier<Directories> {
//       QCoro::Task<Directories> build(Ref& ref) override;
//   };
//   inline const auto appDirectoriesProvider = AsyncNotifierProvider<AppDirectories>("appDirectoriesProvider");
//
// Stream notifier: state AsyncValue<T> from a stream, plus operations.
//   class ConnectionNotifier : public StreamNotifier<ConnectionStatus> {
//       Stream<ConnectionStatus> build(Ref& ref) override;
//   public:
//       QCoro::Task<> toggleConnection();
//   };
//   inline const auto connectionNotifierProvider =
//   StreamNotifierProvider<ConnectionNotifier>("connectionNotifierProvider");
//
// Families: one provider per argument value (hashable, compared by value). Notifiers of a family read `arg()`.
//   inline const auto perAppProxyProvider = FutureProvider<QStringList>::family<AppProxyMode>(
//       "perAppProxyProvider", [](Ref& ref, const AppProxyMode& mode) -> QCoro::Task<QStringList> { ... })
//       .autoDispose();
//   class ChainProfile : public AsyncNotifier<QString, ChainType> { ... arg() ... };
//   inline const auto chainProfileNotifierProvider = AsyncNotifierProvider<ChainProfile>::family<ChainType>(
//       "chainProfileNotifierProvider");
//   ref.watch(perAppProxyProvider(AppProxyMode::include));
//
// Required override: a provider without a value of its own, given one by an override at the root; declared with
// RequiredOverride (state/required_override.h), so a test can prove that the app's root provides it.
//   inline const RequiredOverride<std::shared_ptr<ClipboardPort>> clipboardPortProvider("clipboardPortProvider");
//
// Options (on any kind or family): .autoDispose(), .disposeDelay(60s), .keepAlive(), .secret().
// Overrides (given to a container): provider.overrideWithValue(v), provider.overrideWith(build or factory),
// family.overrideWith(build taking the argument, or notifier factory).

#include "state/async_value.h"
#include "state/element.h"
#include "state/provider_container.h"
#include "state/provider_instances.h"
#include "state/ref.h"
#include "state/stream.h"
#include "state/value_hash.h"

#include <any>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

namespace zelno {

// ---------------------------------------------------------------- elements

template <typename T> class ValueElement final : public StateElement<T> {
public:
    ValueElement(ProviderContainer& container, const ProviderBase& provider, std::function<T(Ref&)> build)
        : StateElement<T>(container, provider)
        , m_build(std::move(build)) {}

protected:
    void performBuild() override {
        try {
            this->setState(m_build(this->ref()));
        } catch (...) {
            this->setBuildError(std::current_exception());
        }
    }

private:
    std::function<T(Ref&)> m_build;
};

// State AsyncValue<T>, fed by a task or a stream started by each build.
template <typename T> class AsyncElement : public StateElement<AsyncValue<T>> {
public:
    using StateElement<AsyncValue<T>>::StateElement;

    // Sets a new state keeping the previous data through loading and error.
    void setAsync(AsyncValue<T> next) {
        if (this->hasState())
            next = next.withPrevious(this->state());
        this->setState(std::move(next));
    }

protected:
    void startLoading() {
        ++m_generation;
        setAsync(AsyncValue<T>::loading());
    }

    void runTask(std::function<QCoro::Task<T>()> start) {
        startLoading();
        // Eager: runs the build up to its first suspension right here, so its watches count for this build.
        [](std::function<QCoro::Task<T>()> begin, std::shared_ptr<AsyncElement> element,
           std::uint64_t expected) -> QCoro::Task<> {
            AsyncValue<T> outcome = AsyncValue<T>::loading();
            try {
                outcome = AsyncValue<T>::data(co_await begin());
            } catch (...) {
                outcome = AsyncValue<T>::error(std::current_exception());
            }
            // A rebuild or disposal since this build makes its result stale.
            if (element->m_generation == expected && !element->isDisposed())
                element->setAsync(std::move(outcome));
        }(std::move(start), std::static_pointer_cast<AsyncElement>(this->shared_from_this()), m_generation);
    }

    // Like runTask, for a build that yields its failure as the value's error instead of throwing it (see
    // SettledAsyncNotifier): an ordinary failure then unwinds nothing.
    template <typename Start> void runSettledTask(Start start) {
        startLoading();
        [](Start begin, std::shared_ptr<AsyncElement> element, std::uint64_t expected) -> QCoro::Task<> {
            AsyncValue<T> outcome = co_await settle<T>(std::move(begin));
            if (element->m_generation == expected && !element->isDisposed())
                element->setAsync(std::move(outcome));
        }(std::move(start), std::static_pointer_cast<AsyncElement>(this->shared_from_this()), m_generation);
    }

    void runStream(std::function<Stream<T>()> start) {
        startLoading();
        Stream<T> stream;
        try {
            stream = start();
        } catch (...) {
            setAsync(AsyncValue<T>::error(std::current_exception()));
            return;
        }
        std::weak_ptr<ElementBase> weak = this->weak_from_this();
        auto deliver = [weak](AsyncValue<T> next) {
            if (auto element = weak.lock(); element && !element->isDisposed())
                std::static_pointer_cast<AsyncElement>(element)->setAsync(std::move(next));
        };
        m_subscription = stream.listen([deliver](const T& value) { deliver(AsyncValue<T>::data(value)); },
                                       [deliver](ErrorPtr error) { deliver(AsyncValue<T>::error(error)); });
    }

    void stopSources() override {
        ++m_generation;
        m_subscription.cancel();
    }

private:
    std::uint64_t m_generation = 0;
    Subscription m_subscription;
};

template <typename T> class FutureElement final : public AsyncElement<T> {
public:
    FutureElement(ProviderContainer& container, const ProviderBase& provider, std::function<QCoro::Task<T>(Ref&)> build)
        : AsyncElement<T>(container, provider)
        , m_build(std::move(build)) {}

protected:
    void performBuild() override {
        this->runTask([this] { return m_build(this->ref()); });
    }

private:
    std::function<QCoro::Task<T>(Ref&)> m_build;
};

template <typename T> class StreamElement final : public AsyncElement<T> {
public:
    StreamElement(ProviderContainer& container, const ProviderBase& provider, std::function<Stream<T>(Ref&)> build)
        : AsyncElement<T>(container, provider)
        , m_build(std::move(build)) {}

protected:
    void performBuild() override {
        this->runStream([this] { return m_build(this->ref()); });
    }

private:
    std::function<Stream<T>(Ref&)> m_build;
};

// ---------------------------------------------------------------- notifiers

namespace detail {

class NotifierCore {
public:
    virtual ~NotifierCore() = default;

protected:
    Ref& ref() const { return m_element->ref(); }
    // Ends when the notifier's provider is disposed; check it after a co_await.
    Lifetime lifetime() const { return m_element->lifetime(); }
    bool mounted() const { return !m_element->isDisposed(); }

    ElementBase* m_element = nullptr;
    std::any m_argument;

    template <typename N, typename S> friend class NotifierElementMixin;
};

template <typename Arg> class NotifierArgument : public NotifierCore {
public:
    const Arg& arg() const { return std::any_cast<const Arg&>(m_argument); }
};

template <> class NotifierArgument<void> : public NotifierCore {};

// Gives a notifier element its notifier object, created once and kept across rebuilds.
template <typename N, typename S> class NotifierElementMixin {
protected:
    void attach(ElementBase* element, std::unique_ptr<N> notifier) {
        m_notifier = std::move(notifier);
        m_notifier->m_element = element;
        m_notifier->m_argument = element->provider().familyArgument();
    }
    std::unique_ptr<N> m_notifier;
};

} // namespace detail

template <typename T, typename Arg = void> class Notifier : public detail::NotifierArgument<Arg> {
public:
    using StateType = T;
    virtual T build(Ref& ref) = 0;

    const T& state() const { return element().state(); }

protected:
    void setState(T next) { element().setState(std::move(next)); }

private:
    StateElement<T>& element() const { return static_cast<StateElement<T>&>(*this->m_element); }
};

namespace detail {

// The state of the notifiers whose state is an AsyncValue<T>.
template <typename T, typename Arg> class AsyncNotifierState : public NotifierArgument<Arg> {
public:
    using StateType = T;

    const AsyncValue<T>& state() const { return element().state(); }

protected:
    // Keeps the previous data through loading and error, like a build does.
    void setState(AsyncValue<T> next) { element().setAsync(std::move(next)); }

private:
    AsyncElement<T>& element() const { return static_cast<AsyncElement<T>&>(*this->m_element); }
};

} // namespace detail

template <typename T, typename Arg = void> class AsyncNotifier : public detail::AsyncNotifierState<T, Arg> {
public:
    virtual QCoro::Task<T> build(Ref& ref) = 0;
};

// An async notifier whose build yields its failure as the value's error instead of throwing it, for a failure that an
// ordinary run meets: an exception's unwinding reads tables spread over the whole program. What its build throws
// still becomes the error.
//   QCoro::Task<AsyncValue<bool>> build(Ref& ref) override {
//       if (!available)
//           co_return AsyncValue<bool>::error(std::runtime_error("..."));   // made without a throw
//       co_return AsyncValue<bool>::data(true);
//   }
template <typename T, typename Arg = void> class SettledAsyncNotifier : public detail::AsyncNotifierState<T, Arg> {
public:
    virtual QCoro::Task<AsyncValue<T>> build(Ref& ref) = 0;
};

template <typename T, typename Arg = void> class StreamNotifier : public detail::AsyncNotifierState<T, Arg> {
public:
    virtual Stream<T> build(Ref& ref) = 0;
};

template <typename N>
class NotifierElement final : public StateElement<typename N::StateType>,
                              private detail::NotifierElementMixin<N, typename N::StateType> {
public:
    NotifierElement(ProviderContainer& container, const ProviderBase& provider, std::unique_ptr<N> notifier)
        : StateElement<typename N::StateType>(container, provider) {
        this->attach(this, std::move(notifier));
    }
    N& notifier() { return *this->m_notifier; }

protected:
    void performBuild() override {
        try {
            this->setState(this->m_notifier->build(this->ref()));
        } catch (...) {
            this->setBuildError(std::current_exception());
        }
    }
};

template <typename N>
class AsyncNotifierElement final : public AsyncElement<typename N::StateType>,
                                   private detail::NotifierElementMixin<N, typename N::StateType> {
public:
    AsyncNotifierElement(ProviderContainer& container, const ProviderBase& provider, std::unique_ptr<N> notifier)
        : AsyncElement<typename N::StateType>(container, provider) {
        this->attach(this, std::move(notifier));
    }
    N& notifier() { return *this->m_notifier; }

protected:
    void performBuild() override {
        auto start = [this] { return this->m_notifier->build(this->ref()); };
        if constexpr (std::is_same_v<decltype(start()), QCoro::Task<AsyncValue<typename N::StateType>>>)
            this->runSettledTask(std::move(start));
        else
            this->runTask(std::move(start));
    }
};

template <typename N>
class StreamNotifierElement final : public AsyncElement<typename N::StateType>,
                                    private detail::NotifierElementMixin<N, typename N::StateType> {
public:
    StreamNotifierElement(ProviderContainer& container, const ProviderBase& provider, std::unique_ptr<N> notifier)
        : AsyncElement<typename N::StateType>(container, provider) {
        this->attach(this, std::move(notifier));
    }
    N& notifier() { return *this->m_notifier; }

protected:
    void performBuild() override {
        this->runStream([this] { return this->m_notifier->build(this->ref()); });
    }
};

// ---------------------------------------------------------------- families

template <typename P, typename Arg> class ProviderFamily {
public:
    using Member = P;
    using MakeMember = std::function<P(const QString& name, const Arg& argument)>;

    ProviderFamily(QString name, MakeMember makeMember)
        : m_name(std::move(name))
        , m_makeMember(std::move(makeMember)) {}
    ProviderFamily(const ProviderFamily& other)
        : m_name(other.m_name)
        , m_makeMember(other.m_makeMember)
        , m_autoDispose(other.m_autoDispose)
        , m_disposeDelay(other.m_disposeDelay)
        , m_secret(other.m_secret) {}

    const QString& name() const { return m_name; }

    // The family's provider for `argument`; equal arguments give the same provider.
    const P& operator()(const Arg& argument) const {
        auto found = m_members.find(argument);
        if (found == m_members.end()) {
            auto member = std::make_unique<P>(m_makeMember(m_name, argument));
            member->m_autoDispose = m_autoDispose;
            member->m_disposeDelay = m_disposeDelay;
            member->m_secret = m_secret;
            member->m_family = this;
            member->m_familyArgument = argument;
            found = m_members.emplace(argument, std::move(member)).first;
        }
        return *found->second;
    }

    ProviderFamily autoDispose() const {
        ProviderFamily copy(*this);
        copy.m_autoDispose = true;
        return copy;
    }
    ProviderFamily disposeDelay(Millis delay) const {
        ProviderFamily copy(*this);
        copy.m_autoDispose = true;
        copy.m_disposeDelay = delay;
        return copy;
    }
    ProviderFamily secret() const {
        ProviderFamily copy(*this);
        copy.m_secret = true;
        return copy;
    }

    // Builds every member with `build`, which receives the member's argument.
    template <typename B> Override overrideWith(B build) const {
        return Override{this, [build](ProviderContainer& container, const ProviderBase& member) {
                            const Arg& argument = std::any_cast<const Arg&>(member.familyArgument());
                            return P::makeElement(container, member, P::bindArgument(build, argument));
                        }};
    }

private:
    QString m_name;
    MakeMember m_makeMember;
    bool m_autoDispose = false;
    std::optional<Millis> m_disposeDelay;
    bool m_secret = false;
    mutable std::unordered_map<Arg, std::unique_ptr<P>, ValueHash> m_members;
};

// ---------------------------------------------------------------- functional kinds

namespace detail {

// What the three functional kinds share: a build function R(Ref&) turned into an element of type E.
template <typename R, typename E, typename Self>
class FunctionalProvider : public ProviderBase, public ProviderOptions<Self> {
public:
    using Build = std::function<R(Ref&)>;

    FunctionalProvider(QString name, Build build)
        : ProviderBase(std::move(name))
        , m_build(std::move(build)) {}

    std::shared_ptr<ElementBase> createElement(ProviderContainer& container) const override {
        return makeElement(container, *this, m_build);
    }
    static std::shared_ptr<ElementBase> makeElement(ProviderContainer& container, const ProviderBase& identity,
                                                    Build build) {
        return std::make_shared<E>(container, identity, std::move(build));
    }
    template <typename B, typename Arg> static Build bindArgument(B build, const Arg& argument) {
        return [build, argument](Ref& ref) { return build(ref, argument); };
    }

    Override overrideWith(Build build) const {
        return Override{this, [build](ProviderContainer& container, const ProviderBase& identity) {
                            return makeElement(container, identity, build);
                        }};
    }

    template <typename Arg>
    static ProviderFamily<Self, Arg> family(QString name, std::function<R(Ref&, const Arg&)> build) {
        return ProviderFamily<Self, Arg>(std::move(name), [build](const QString& memberName, const Arg& argument) {
            return Self(memberName, bindArgument(build, argument));
        });
    }

private:
    Build m_build;
};

} // namespace detail

template <typename T> class Provider final : public detail::FunctionalProvider<T, ValueElement<T>, Provider<T>> {
public:
    using Value = T;
    using detail::FunctionalProvider<T, ValueElement<T>, Provider<T>>::FunctionalProvider;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) { return value; });
    }
};

namespace detail {

// `value` once `setUp` prepared it, or the set-up's left as the error of the task. `makeErrorPtr` is found next to
// the failure type (core/model/failure_error.h), so a failure stays presentable as itself.
template <typename T, typename SetUp> QCoro::Task<T> setUpValue(T value, SetUp setUp) {
    auto setting = std::invoke(setUp, value);
    const auto result = co_await std::move(setting);
    if (!result)
        std::rethrow_exception(makeErrorPtr(result.error()));
    co_return value;
}

} // namespace detail

template <typename T>
class FutureProvider final : public detail::FunctionalProvider<QCoro::Task<T>, FutureElement<T>, FutureProvider<T>> {
public:
    using Value = AsyncValue<T>;
    using detail::FunctionalProvider<QCoro::Task<T>, FutureElement<T>, FutureProvider<T>>::FunctionalProvider;

    // Made by `make(ref)`, then prepared by `setUp(value)`, an either-result task (`TaskEither<void, F>`) whose left
    // becomes the provider's error: a repository that sets up its files is declared so and never throws its failure.
    //   FutureProvider<std::shared_ptr<LogRepository>>::withSetUp("logRepositoryProvider", makeLogRepository,
    //                                                            &LogRepository::init);
    template <typename Make, typename SetUp> static FutureProvider withSetUp(QString name, Make make, SetUp setUp) {
        return FutureProvider(std::move(name),
                              [make, setUp](Ref& ref) { return detail::setUpValue<T>(make(ref), setUp); });
    }

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) -> QCoro::Task<T> { co_return value; });
    }
};

template <typename T>
class StreamProvider final : public detail::FunctionalProvider<Stream<T>, StreamElement<T>, StreamProvider<T>> {
public:
    using Value = AsyncValue<T>;
    using detail::FunctionalProvider<Stream<T>, StreamElement<T>, StreamProvider<T>>::FunctionalProvider;

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) { return Stream<T>::value(value); });
    }
};

// ---------------------------------------------------------------- notifier kinds

namespace detail {

template <typename N, template <typename> class E, typename Self>
class NotifierProviderBase : public ProviderBase, public ProviderOptions<Self> {
public:
    using NotifierType = N;
    using ElementType = E<N>;
    using Build = std::function<std::unique_ptr<N>()>;

    explicit NotifierProviderBase(
        QString name, Build factory = [] { return std::make_unique<N>(); })
        : ProviderBase(std::move(name))
        , m_factory(std::move(factory)) {}

    std::shared_ptr<ElementBase> createElement(ProviderContainer& container) const override {
        return makeElement(container, *this, m_factory);
    }
    static std::shared_ptr<ElementBase> makeElement(ProviderContainer& container, const ProviderBase& identity,
                                                    Build factory) {
        return std::make_shared<ElementType>(container, identity, factory());
    }
    template <typename B, typename Arg> static Build bindArgument(B factory, const Arg&) { return factory; }

    // Uses another notifier object (a subclass, in tests) for this provider.
    Override overrideWith(Build factory) const {
        return Override{this, [factory](ProviderContainer& container, const ProviderBase& identity) {
                            return makeElement(container, identity, factory);
                        }};
    }

    template <typename Arg> static ProviderFamily<Self, Arg> family(QString name) {
        return ProviderFamily<Self, Arg>(std::move(name),
                                         [](const QString& memberName, const Arg&) { return Self(memberName); });
    }

private:
    Build m_factory;
};

} // namespace detail

// Not final: a catalogue may declare its entries as providers with a little more (see OptionEntry).
template <typename N>
class NotifierProvider : public detail::NotifierProviderBase<N, NotifierElement, NotifierProvider<N>> {
public:
    using Value = typename N::StateType;
    using detail::NotifierProviderBase<N, NotifierElement, NotifierProvider<N>>::NotifierProviderBase;
};

template <typename N>
class AsyncNotifierProvider final
    : public detail::NotifierProviderBase<N, AsyncNotifierElement, AsyncNotifierProvider<N>> {
public:
    using Value = AsyncValue<typename N::StateType>;
    using detail::NotifierProviderBase<N, AsyncNotifierElement, AsyncNotifierProvider<N>>::NotifierProviderBase;
};

template <typename N>
class StreamNotifierProvider final
    : public detail::NotifierProviderBase<N, StreamNotifierElement, StreamNotifierProvider<N>> {
public:
    using Value = AsyncValue<typename N::StateType>;
    using detail::NotifierProviderBase<N, StreamNotifierElement, StreamNotifierProvider<N>>::NotifierProviderBase;
};

} // namespace zelno

// Plain state types and providers that many libraries share, generated in common_instances.cpp.
ZELNO_STATE_INSTANCES(extern, bool)
ZELNO_STATE_INSTANCES(extern, QString)
ZELNO_STATE_INSTANCES(extern, qint64)
ZELNO_STATE_INSTANCES(extern, double)
ZELNO_STATE_INSTANCES(extern, std::optional<QString>)
ZELNO_ASYNC_STATE_INSTANCES(extern, bool)
ZELNO_ASYNC_STATE_INSTANCES(extern, QString)
ZELNO_PROVIDER_INSTANCES(extern, bool)
ZELNO_STREAM_PROVIDER_INSTANCES(extern, bool)
