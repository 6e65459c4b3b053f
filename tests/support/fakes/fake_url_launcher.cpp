/*
 * Answers from preset fields; a launch that throws is not recorded, a refused one is.
 */
#include "fakes/fake_url_launcher.h"

namespace zelno::test {

bool FakeUrlLauncher::canLaunch(const QUrl&) const {
    return launchable;
}

bool FakeUrlLauncher::launch(const QUrl& url) {
    if (failure)
        throw *failure;
    launched << url;
    return opens;
}

} // namespace zelno::test
