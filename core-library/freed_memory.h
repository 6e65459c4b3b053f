#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zelno::corelib {

// Gives the pages of what was freed back to the system: malloc keeps them otherwise, and after a large profile they
// are tens of megabytes.
inline void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace zelno::corelib
