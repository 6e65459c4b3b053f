#pragma once

namespace zelno {

// Gives the shell the widgets the features build: their pages by route name (a route without one shows its title
// only) and the desktop rail's footer.
void registerFeaturePages();

} // namespace zelno
