#pragma once

// The classes behind a provider, generated once. A provider declared in a header otherwise has its element, its state
// and its provider class generated again in every file that includes the header, even in files that never read it.
// Declared `extern` next to the provider and defined in one source file of the library that owns it, they are
// generated there only. The first argument is `extern` in the header and empty in the source file:
//
//   ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<SecretStore>)   // secret_store.h, before the provider
//   ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<SecretStore>)         // secret_store.cpp
//
// The kinds' macros leave out the state (StateElement<T>, or the AsyncValue<T> machinery): a state type that providers
// of several libraries share is defined once, below them all (plain types in src/state/common_instances.cpp); a
// library names the types of its own with ZELNO_STATE_INSTANCES or ZELNO_ASYNC_STATE_INSTANCES. Each instance is
// defined in one source file of the whole program.

#define ZELNO_STATE_INSTANCES(prefix, ...) prefix template class zelno::StateElement<__VA_ARGS__>;

#define ZELNO_ASYNC_STATE_INSTANCES(prefix, ...)                                                                       \
    prefix template class zelno::AsyncValue<__VA_ARGS__>;                                                              \
    prefix template QString zelno::textOf<__VA_ARGS__>(const zelno::AsyncValue<__VA_ARGS__>&);                         \
    prefix template class zelno::StateElement<zelno::AsyncValue<__VA_ARGS__>>;                                         \
    prefix template class zelno::AsyncElement<__VA_ARGS__>;

#define ZELNO_PROVIDER_INSTANCES(prefix, ...)                                                                          \
    prefix template class zelno::ValueElement<__VA_ARGS__>;                                                            \
    prefix template class zelno::detail::FunctionalProvider<__VA_ARGS__, zelno::ValueElement<__VA_ARGS__>,             \
                                                            zelno::Provider<__VA_ARGS__>>;                             \
    prefix template class zelno::Provider<__VA_ARGS__>;

#define ZELNO_FUTURE_PROVIDER_INSTANCES(prefix, ...)                                                                   \
    prefix template class zelno::FutureElement<__VA_ARGS__>;                                                           \
    prefix template class zelno::detail::FunctionalProvider<                                                           \
        QCoro::Task<__VA_ARGS__>, zelno::FutureElement<__VA_ARGS__>, zelno::FutureProvider<__VA_ARGS__>>;              \
    prefix template class zelno::FutureProvider<__VA_ARGS__>;

#define ZELNO_STREAM_PROVIDER_INSTANCES(prefix, ...)                                                                   \
    prefix template class zelno::StreamElement<__VA_ARGS__>;                                                           \
    prefix template class zelno::detail::FunctionalProvider<                                                           \
        zelno::Stream<__VA_ARGS__>, zelno::StreamElement<__VA_ARGS__>, zelno::StreamProvider<__VA_ARGS__>>;            \
    prefix template class zelno::StreamProvider<__VA_ARGS__>;

#define ZELNO_NOTIFIER_PROVIDER_INSTANCES(prefix, ...)                                                                 \
    prefix template class zelno::NotifierElement<__VA_ARGS__>;                                                         \
    prefix template class zelno::detail::NotifierProviderBase<__VA_ARGS__, zelno::NotifierElement,                     \
                                                              zelno::NotifierProvider<__VA_ARGS__>>;                   \
    prefix template class zelno::NotifierProvider<__VA_ARGS__>;

#define ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(prefix, ...)                                                           \
    prefix template class zelno::AsyncNotifierElement<__VA_ARGS__>;                                                    \
    prefix template class zelno::detail::NotifierProviderBase<__VA_ARGS__, zelno::AsyncNotifierElement,                \
                                                              zelno::AsyncNotifierProvider<__VA_ARGS__>>;              \
    prefix template class zelno::AsyncNotifierProvider<__VA_ARGS__>;

#define ZELNO_STREAM_NOTIFIER_PROVIDER_INSTANCES(prefix, ...)                                                          \
    prefix template class zelno::StreamNotifierElement<__VA_ARGS__>;                                                   \
    prefix template class zelno::detail::NotifierProviderBase<__VA_ARGS__, zelno::StreamNotifierElement,               \
                                                              zelno::StreamNotifierProvider<__VA_ARGS__>>;             \
    prefix template class zelno::StreamNotifierProvider<__VA_ARGS__>;
