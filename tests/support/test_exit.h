#pragma once

namespace zelno::test {

// Leaves the test binary with `result`. Tests that ran the in-process core leave gRPC threads winding down their
// calls; leaving here, without tearing the application and static state down under those threads, keeps a finished
// run from aborting on its way out.
[[noreturn]] void exitAfterTests(int result);

} // namespace zelno::test
