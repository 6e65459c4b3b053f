#pragma once

#include <QHash>
#include <QString>

namespace zelno {

// What failure presentation and formatting need of the text catalogue: one text by its dotted key, in the active
// language, with "{name}" parameters filled in.
class TextLookup {
public:
    virtual ~TextLookup() = default;
    virtual QString text(const QString& dottedKey, const QHash<QString, QString>& params = {}) const = 0;
};

} // namespace zelno
