#pragma once

#include "core/notification/toast_layer.h"
#include "fakes/fake_dialog_host.h"
#include "fakes/fake_secret_store.h"
#include "log_capture.h"
#include "state/providers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zelno::test {

// A container over a preference store in a temporary home, with the fake dialog host mounted as the root navigator
// and a toast layer whose toasts the test reads.
class ShellFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh container with these overrides besides the fixture's own; the preference store is loaded.
    ProviderContainer& open(std::vector<Override> overrides = {});
    // The texts of the toasts shown, oldest first.
    QStringList toastTexts() const;

    QTemporaryDir home;
    std::shared_ptr<FakeSecretStore> secretStore = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeDialogHost> dialogHost = std::make_shared<FakeDialogHost>();
    std::shared_ptr<ToastLayer> toastLayer = std::make_shared<ToastLayer>();
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    std::unique_ptr<ProviderContainer> container;
    QStringList shownToasts;
    Subscription toastSubscription;
};

} // namespace zelno::test
