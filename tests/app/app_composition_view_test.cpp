#include "app/bootstrap.h"
#include "app/deep_links/link_inbox.h"
#include "app/desktop_binding.h"
#include "app/feature_composition.h"
#include "state/required_override.h"

#include <QApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// The root container as main makes it: the desktop's binding and the start-up's own adapters. The feature tables are
// made too, so every feature the app links is linked here and has declared what it needs.
class AppCompositionTest : public ::testing::Test {
protected:
    std::vector<Override> overridesWithout(const ProviderBase* leftOut) {
        std::vector<Override> kept;
        for (Override& entry : bootstrap.rootOverrides()) {
            if (entry.target != leftOut)
                kept.push_back(std::move(entry));
        }
        return kept;
    }

    const Composition composition = featureComposition();
    DesktopBinding binding{*qApp, std::make_shared<LinkInbox>()};
    Bootstrap bootstrap{binding};
};

TEST_F(AppCompositionTest, theRootProvidesEveryProviderTheAppMustProvide) {
    ProviderContainer container(bootstrap.rootOverrides());
    QStringList declared;
    for (const DeclaredRequiredOverride& required : requiredOverrides()) {
        declared << required.provider->name();
        EXPECT_NO_THROW(required.read(container)) << required.provider->name().toStdString();
    }
    // The ports whose absence once made features do nothing in the app.
    for (const QString& name : {QStringLiteral("fileDialogPortProvider"), QStringLiteral("clipboardPortProvider"),
                                QStringLiteral("windowPortProvider")})
        EXPECT_TRUE(declared.contains(name)) << name.toStdString();
}

TEST_F(AppCompositionTest, aProviderLeftOutOfTheRootIsFound) {
    for (const DeclaredRequiredOverride& required : requiredOverrides()) {
        const std::string name = required.provider->name().toStdString();
        ProviderContainer container(overridesWithout(required.provider));
        try {
            required.read(container);
            ADD_FAILURE() << name << " read without its override";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), "override " + name);
        }
    }
}

} // namespace
} // namespace zelno
