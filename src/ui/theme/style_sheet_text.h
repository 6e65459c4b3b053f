#pragma once

#include <QString>
#include <QStringView>

namespace zelno {

// The same style sheet without comments and without the blanks its syntax does not need. Qt keeps the parsed sheet's
// tokens for as long as the sheet is set, one for each run of blanks too.
QString compactStyleSheet(QStringView sheet);

} // namespace zelno
