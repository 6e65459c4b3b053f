#pragma once

#include "app/shell/composition.h"

namespace zelno {

// The app's two tables: the page of each route, and the content of each dialog and sheet kind; with the desktop rail's
// footer.
Composition featureComposition();

} // namespace zelno
