/*
 * Pins how typeName spells C++ types in log text and that Logger::forType uses this spelling as
 * the logger's name. Qt types get short names, optionals a question mark, and template arguments
 * are spelled by the same rules.
 */
#include "core/logger/logger.h"

#include <gtest/gtest.h>

namespace zelno {

// These sample types are empty since only their names count. They live in namespace zelno, and the
// expected texts show that the namespace is left out.
template <typename T, typename P> class PreferencesEntry {};
class ProfileRepositoryImpl {};
enum class ActionsAtClosing { ask, hide, exit };

namespace {

TEST(LoggerTypeName, SpellsTypesAsLogsShowThem) {
    EXPECT_EQ(typeName<bool>(), QStringLiteral("bool"));
    EXPECT_EQ(typeName<int>(), QStringLiteral("int"));
    EXPECT_EQ(typeName<double>(), QStringLiteral("double"));
    EXPECT_EQ(typeName<QString>(), QStringLiteral("String"));
    EXPECT_EQ(typeName<QStringList>(), QStringLiteral("List<String>"));
    EXPECT_EQ(typeName<QDateTime>(), QStringLiteral("DateTime"));
    EXPECT_EQ(typeName<std::optional<QString>>(), QStringLiteral("String?"));
    EXPECT_EQ(typeName<ActionsAtClosing>(), QStringLiteral("ActionsAtClosing"));
    EXPECT_EQ(typeName<ProfileRepositoryImpl>(), QStringLiteral("ProfileRepositoryImpl"));
}

TEST(LoggerTypeName, ClassTemplatesCarryTheirArguments) {
    // The extra parentheses are needed: without them the preprocessor would split the macro
    // argument at the comma between the template arguments.
    EXPECT_EQ((Logger::forType<PreferencesEntry<bool, bool>>().name()), QStringLiteral("PreferencesEntry<bool, bool>"));
    EXPECT_EQ((Logger::forType<PreferencesEntry<ActionsAtClosing, QString>>().name()),
              QStringLiteral("PreferencesEntry<ActionsAtClosing, String>"));
    // The rules apply inside arguments too: QStringList becomes List<String> within the outer
    // brackets.
    EXPECT_EQ((Logger::forType<PreferencesEntry<QStringList, QString>>().name()),
              QStringLiteral("PreferencesEntry<List<String>, String>"));
}

TEST(LoggerTypeName, TwoOwnersOfOneClassShareTheLoggerName) {
    EXPECT_EQ(Logger::forType<ProfileRepositoryImpl>().name(), Logger::forType<ProfileRepositoryImpl>().name());
}

} // namespace
} // namespace zelno
