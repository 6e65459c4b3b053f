/*
 * Reads the sort mode through a preference entry that converts between the enum and its name, and
 * stores a new mode after publishing it. build() has to run before update(), because it creates
 * the entry.
 */
#include "features/proxy/notifier/proxies_sort_notifier.h"

#include <stdexcept>

namespace zelno {

namespace {

ProxiesSort sortFromText(const QString& text) {
    if (const auto sort = proxiesSortByName(text))
        return *sort;
    throw PreferenceFormatError("no proxies sort named \"" + text.toStdString() + '"');
}

} // namespace

ProxiesSort ProxiesSortNotifier::build(Ref& ref) {
    m_entry.emplace(ref.watch(sharedPreferencesProvider).requireValue(), QStringLiteral("proxies_sort_mode"),
                    ProxiesSort::delay, sortFromText, [](const ProxiesSort& sort) { return nameOf(sort); });
    const ProxiesSort sort = m_entry->read();
    m_logger.info(QStringLiteral("sort proxies by: [") + nameOf(sort) + u']');
    return sort;
}

QCoro::Task<> ProxiesSortNotifier::update(ProxiesSort sort) {
    setState(sort);
    // The coroutine writes through its own copy, so a build() that replaces m_entry meanwhile does
    // not disturb it.
    const PreferencesEntry<ProxiesSort, QString> entry = *m_entry;
    co_await entry.write(sort);
}

} // namespace zelno
