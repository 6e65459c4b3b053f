/*
 * Follows a preference marked as secret through saving, reopening, resetting and the move of a
 * plain copy out of the preference file. The value may appear in the secret storage and in what
 * the provider returns, but not in the file, the log or the observer's lines. A second,
 * parameterised suite repeats the work with no usable secret storage. Calling `open()` again
 * stands for a restart and shows what outlived the session.
 */
#include "core/preferences/preferences_notifier.h"
#include "preferences_test_support.h"
#include "test_support.h"

using namespace zelno;
using namespace zelno::test;

namespace {

const QString kSecret = QStringLiteral("s3cret-licence-KEY");

// The validator refuses a key with a blank in it, which gives the tests an easy invalid value. The
// empty default is what a read returns when nothing is stored.
inline const auto licenceKeyProvider = PreferencesNotifier<QString>::create({
    .key = QStringLiteral("unblocker-warp-license-key"),
    .defaultValue = QString(),
    .validator = [](const QString& key) { return !key.contains(u' '); },
    .secret = true,
});

class SecretPreferencesTest : public PreferencesFixture {
protected:
    // The filter stops at the key's name, so it catches both endings of the warning: kept for this
    // session, and left in the file.
    QStringList warningsNamingTheKey() const {
        return logs->lines().filter(QStringLiteral("W preferences: no secret storage, preference "
                                                   "[unblocker-warp-license-key]"));
    }
    // Looks for the bare secret as a substring, so a longer value built from it is caught too.
    void expectNoSecretOutside() {
        EXPECT_FALSE(storeFileBytes().contains(kSecret.toUtf8()));
        EXPECT_FALSE(logs->everything().contains(kSecret));
        EXPECT_FALSE(observer.lines.join(u'\n').contains(kSecret));
    }
};

TEST_F(SecretPreferencesTest, AreKeptInTheSecretStorageAndMaskedEverywhereElse) {
    open();
    ASSERT_EQ(container->read(licenceKeyProvider), QString());

    runTask(container->notifier(licenceKeyProvider).update(kSecret));
    // This value is refused because of its blanks, so the first one stays. It still contains the
    // secret, so logging it unmasked would be noticed below.
    runTask(container->notifier(licenceKeyProvider).update(kSecret + QStringLiteral(" with blank")));

    EXPECT_EQ(container->read(licenceKeyProvider), kSecret);
    EXPECT_TRUE(secretStore->secrets.value(QStringLiteral("preferences")).contains(kSecret));
    EXPECT_FALSE(storeFile().contains("unblocker-warp-license-key"));
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("D PreferencesEntry<String, String>: updating preference "
                                                      "[unblocker-warp-license-key](String) to [********]")));
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("W PreferencesEntry<String, String>: invalid value [********] "
                                                      "for preference [unblocker-warp-license-key](String)")));
    // Both sides are masked, even though the old value was only the empty default.
    EXPECT_TRUE(observer.lines.contains(
        QStringLiteral("didUpdateProvider : unblocker-warp-license-key : ******** -> ********")));
    expectNoSecretOutside();

    // The new container remembers nothing, so the value must come from the secret storage.
    open();
    EXPECT_EQ(container->read(licenceKeyProvider), kSecret);
}

TEST_F(SecretPreferencesTest, APlainCopyInTheFileIsMovedIntoTheSecretStorage) {
    writeStoreFile(R"({"locale":"fa","unblocker-warp-license-key":"s3cret-licence-KEY"})");
    open();

    EXPECT_EQ(container->read(licenceKeyProvider), kSecret);

    // The read above already returns the value while the move is still under way, so the file has
    // to be polled.
    ASSERT_TRUE(waitUntil([&] { return !storeFile().contains("unblocker-warp-license-key"); }));
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"locale":"fa"})"));
    EXPECT_TRUE(secretStore->secrets.value(QStringLiteral("preferences")).contains(kSecret));
    open();
    EXPECT_EQ(container->read(licenceKeyProvider), kSecret);
}

TEST_F(SecretPreferencesTest, ResetRemovesTheSecretAndAnyPlainCopy) {
    open();
    runTask(container->notifier(licenceKeyProvider).update(kSecret));

    runTask(container->notifier(licenceKeyProvider).reset());

    EXPECT_EQ(container->read(licenceKeyProvider), QString());
    // This was the only secret, so the whole "preferences" entry must go, not just the key inside
    // it.
    EXPECT_FALSE(secretStore->secrets.contains(QStringLiteral("preferences")));
}

// Two ways to be without secret storage: a store that answers with an error, and a null store.
enum class Missing { refusingStorage, noStorage };

class WithoutSecretStorageTest : public SecretPreferencesTest, public testing::WithParamInterface<Missing> {
protected:
    void SetUp() override {
        SecretPreferencesTest::SetUp();
        // The choice has to be made before the test calls `open()`, which hands the store to the
        // container.
        if (GetParam() == Missing::noStorage)
            secretStoreInUse = nullptr;
        else
            secretStore->failure =
                SecretStoreError{QStringLiteral("The name org.freedesktop.secrets was not provided")};
    }
};

TEST_P(WithoutSecretStorageTest, ValuesLastForTheSessionWithOneWarning) {
    open();

    runTask(container->notifier(licenceKeyProvider).update(kSecret));
    // A second changed value must not bring a second warning.
    runTask(container->notifier(licenceKeyProvider).update(kSecret + QStringLiteral("2")));

    EXPECT_EQ(container->read(licenceKeyProvider), kSecret + QStringLiteral("2"));
    EXPECT_EQ(warningsNamingTheKey(),
              QStringList{QStringLiteral("W preferences: no secret storage, preference [unblocker-warp-license-key] "
                                         "is kept for this session only")});
    expectNoSecretOutside();
    // With nowhere to keep it, the value ends with its container and the empty default returns.
    open();
    EXPECT_EQ(container->read(licenceKeyProvider), QString());
}

TEST_P(WithoutSecretStorageTest, APlainCopyStaysWhereItWas) {
    const QByteArray file = R"({"unblocker-warp-license-key":"s3cret-licence-KEY"})";
    writeStoreFile(file);
    open();

    EXPECT_EQ(container->read(licenceKeyProvider), kSecret);
    EXPECT_EQ(container->read(licenceKeyProvider), kSecret);

    // The bytes must be untouched: taking the plain copy out with no other place for it would lose
    // the key.
    EXPECT_EQ(storeFileBytes(), file);
    EXPECT_EQ(warningsNamingTheKey(),
              QStringList{QStringLiteral("W preferences: no secret storage, preference [unblocker-warp-license-key] "
                                         "is left in the preference file")});
}

INSTANTIATE_TEST_SUITE_P(Storage, WithoutSecretStorageTest,
                         testing::Values(Missing::refusingStorage, Missing::noStorage));

} // namespace
