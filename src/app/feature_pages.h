#pragma once

namespace zelno {

// Gives the router the pages the features build; a route without one shows its title only.
void registerFeaturePages();

} // namespace zelno
