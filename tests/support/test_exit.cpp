#include "test_exit.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// Fontconfig keeps the configuration Qt loads for the life of the process (only FcFini frees it, and Qt never calls
// it); whether the leak check still finds a pointer to it depends on how the heap happens to be laid out.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace zelno::test {

void exitAfterTests(int result) {
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak check that would run at exit: run it here, while everything the tests made is gone.
    if (__lsan_do_recoverable_leak_check() != 0 && result == 0)
        result = 1;
#endif
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}

} // namespace zelno::test
