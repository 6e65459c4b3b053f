/*
 * Gives the stations of the chain timeline their names, their translated texts and their relation
 * to chain types and status. The names are more than labels for logs: present() cuts the
 * translation key out of textOf(), so changing a returned string also changes which texts are
 * looked up.
 */
#include "features/chain/model/chain_timeline_level.h"

namespace zelno {

QString textOf(ChainTimelineLevel level) {
    switch (level) {
    case ChainTimelineLevel::app:
        return QStringLiteral("ChainTimelineLevel.app");
    case ChainTimelineLevel::extraSecurity:
        return QStringLiteral("ChainTimelineLevel.extraSecurity");
    case ChainTimelineLevel::mainProfile:
        return QStringLiteral("ChainTimelineLevel.mainProfile");
    case ChainTimelineLevel::unblocker:
        return QStringLiteral("ChainTimelineLevel.unblocker");
    case ChainTimelineLevel::filtering:
        return QStringLiteral("ChainTimelineLevel.filtering");
    }
    return {};
}

ChainTimelineLevelTexts present(ChainTimelineLevel level, const TextLookup& t) {
    // Takes what follows the dot: "ChainTimelineLevel.unblocker" gives "unblocker", and the title
    // key becomes "pages.settings.chain.levels.unblocker.title".
    const QString name = textOf(level).section(u'.', 1);
    const QString prefix = QStringLiteral("pages.settings.chain.levels.") + name;
    ChainTimelineLevelTexts texts{.title = t.text(prefix + QStringLiteral(".title")), .msg = {}};
    if (level != ChainTimelineLevel::mainProfile)
        texts.msg = t.text(prefix + QStringLiteral(".msg"));
    return texts;
}

std::optional<ChainType> chainTypeOf(ChainTimelineLevel level) {
    switch (level) {
    case ChainTimelineLevel::extraSecurity:
        return ChainType::extraSecurity;
    case ChainTimelineLevel::unblocker:
        return ChainType::unblocker;
    default:
        return std::nullopt;
    }
}

// An active unblocker leaves the marker at the main profile, just as a chain that is off does.
ChainTimelineLevel finalIpLevel(ChainStatus status) {
    return status == ChainStatus::extraSecurity ? ChainTimelineLevel::extraSecurity : ChainTimelineLevel::mainProfile;
}

bool hasArrowHead(ChainTimelineLevel level) {
    return level != ChainTimelineLevel::filtering;
}

} // namespace zelno
