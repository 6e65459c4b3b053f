#pragma once

#include "config.pb.h"
#include "core/localization/text_map.h"

#include <QString>
#include <optional>
#include <vector>

namespace zelno {

class Translations;

// One chip of a rule row: a field of the rule and its value, a list by its number of values.
struct DetailChip {
    QString key;
    QString value;

    bool operator==(const DetailChip&) const = default;
};

// The fields a rule sets beyond its place, switch, name and outbound, in tag order.
std::vector<DetailChip> detailChipsValue(const config::Rule& rule);
// Whether `rule` has any detail chip, without making them.
bool hasDetailChips(const config::Rule& rule);
// Field titles by the field's message name, then the network and outbound texts by value name.
TextMap mergeTranslation(const Translations& t);
// A chip's text: with `shorten`, more than 20 characters become the first 10, "..." and the last 10; then the
// label of that text, when `labels` has one.
QString chipText(const QString& text, const TextMap* labels, bool shorten);

} // namespace zelno
