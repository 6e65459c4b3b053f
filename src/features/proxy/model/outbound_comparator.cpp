/*
 * Ranks two outbounds for a sort mode, and offers the pieces of that comparison on their own:
 * UTF-16 order over UTF-8 tags and a clamped traffic sum. Both text functions decode through
 * nextCodePoint and codeUnits, which keeps strings from codeUnitsOf in step with
 * compareByCodeUnits, so a change to decoding belongs in those helpers.
 */
#include "features/proxy/model/outbound_comparator.h"

#include <cstdint>
#include <limits>

namespace zelno {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `position` and moves past it.
char32_t nextCodePoint(std::string_view text, std::size_t& position) {
    // The caller guarantees that `position` is inside the text. A broken sequence consumes its
    // lead byte alone, and decoding resumes at the next byte: E2 41 42 gives U+FFFD, "A", "B".
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    if (position + length > text.size())
        return kReplacement;
    for (int i = 0; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + i]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    position += length;
    // Rejects overlong forms (C1 81 would be 0x41, below the minimum 0x80), surrogates and values
    // past the Unicode range. The whole sequence has been consumed by now, so it yields one
    // U+FFFD.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return kReplacement;
    return codePoint;
}

// The first UTF-16 code unit of a code point, and its second (0 when it has one unit only).
std::pair<char16_t, char16_t> codeUnits(char32_t codePoint) {
    if (codePoint < 0x10000)
        return {static_cast<char16_t>(codePoint), 0};
    const char32_t offset = codePoint - 0x10000;
    // U+1F600 has offset 0xF600 and becomes D83D DE00. A low surrogate is at least DC00, so 0 can
    // mark a missing second unit.
    return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

} // namespace

int OutboundComparator::compareByCodeUnits(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t left = nextCodePoint(a, i);
        const char32_t right = nextCodePoint(b, j);
        if (left == right)
            continue;
        // Code point order would differ here: U+1F600 sorts before U+FF5E because its first unit,
        // D83D, is the smaller one.
        const auto [leftFirst, leftSecond] = codeUnits(left);
        const auto [rightFirst, rightSecond] = codeUnits(right);
        if (leftFirst != rightFirst)
            return leftFirst < rightFirst ? -1 : 1;
        // Same high surrogate, different low surrogate.
        return leftSecond < rightSecond ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::u16string OutboundComparator::codeUnitsOf(std::string_view text) {
    std::u16string units;
    // UTF-8 never has fewer bytes than the text has UTF-16 units, so this one reservation is
    // enough.
    units.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const auto [first, second] = codeUnits(nextCodePoint(text, position));
        units.push_back(first);
        if (second != 0)
            units.push_back(second);
    }
    return units;
}

std::int64_t OutboundComparator::usageOf(const qcore::OutboundInfo& item) {
    const std::int64_t up = item.upload();
    const std::int64_t down = item.download();
    // The limit is tested before adding, because signed overflow is undefined; subtracting a
    // positive `down` from the maximum cannot overflow itself.
    if (down > 0 && up > std::numeric_limits<std::int64_t>::max() - down)
        return std::numeric_limits<std::int64_t>::max();
    if (down < 0 && up < std::numeric_limits<std::int64_t>::min() - down)
        return std::numeric_limits<std::int64_t>::min();
    return up + down;
}

bool OutboundComparator::operator()(const qcore::OutboundInfo& a, const qcore::OutboundInfo& b) const {
    if (m_sort == ProxiesSort::unsorted)
        return false;
    if (a.isgroup() != b.isgroup())
        return a.isgroup();
    switch (m_sort) {
    case ProxiesSort::name:
        return compareByCodeUnits(a.tag(), b.tag()) < 0;
    case ProxiesSort::delay: {
        // Without this test a delay of 0 would sort ahead of 80 instead of after every measured
        // delay.
        const bool aTested = a.urltestdelay() != 0;
        const bool bTested = b.urltestdelay() != 0;
        if (aTested != bTested)
            return aTested;
        return a.urltestdelay() < b.urltestdelay();
    }
    case ProxiesSort::usage:
        return usageOf(a) > usageOf(b);
    case ProxiesSort::unsorted:
        break;
    }
    return false;
}

} // namespace zelno
