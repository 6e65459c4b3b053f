/*
 * Flushes the standard streams by hand, because `_Exit` need not.
 */
#include "platform/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace zelno {

void ProcessExit::leave(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace zelno
