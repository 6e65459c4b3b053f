#include "core/db/app_proxy_entries_table.h"
#include "core/db/db_schema.h"
#include "core/db/profile_entries_table.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelno {
namespace {

const QString required = QStringLiteral("This value was required, but isn't present");
const QString tooShort = QStringLiteral("Must at least be 1 characters long.");
const QString notNullable =
    QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
const QDateTime now(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);

ProfileEntriesCompanion profile(const QString& name) {
    return ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::remote, false, name, now);
}

struct ValidationCase {
    const char* label;
    std::function<std::vector<ColumnFailure>()> validate;
    std::vector<ColumnFailure> expected;
};

void PrintTo(const ValidationCase& validationCase, std::ostream* out) {
    *out << validationCase.label;
}

class DbValidation : public testing::TestWithParam<ValidationCase> {};

TEST_P(DbValidation, ReportsTheFailedColumnsInColumnOrder) {
    EXPECT_EQ(GetParam().validate(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    DbCases, DbValidation,
    testing::Values(
        ValidationCase{
            "insertComplete", [] { return ProfileEntriesTable().validateIntegrity(profile("Sub"), true); }, {}},
        ValidationCase{"insertEmptyName",
                       [] { return ProfileEntriesTable().validateIntegrity(profile(QString()), true); },
                       {{"name", tooShort}}},
        ValidationCase{"updateEmptyName",
                       [] {
                           ProfileEntriesCompanion patch;
                           patch.name = QString();
                           return ProfileEntriesTable().validateIntegrity(patch, false);
                       },
                       {{"name", tooShort}}},
        ValidationCase{"insertWithoutId",
                       [] {
                           auto companion = profile("Sub");
                           companion.id = ColumnValue<QString>::absent();
                           return ProfileEntriesTable().validateIntegrity(companion, true);
                       },
                       {{"id", required}}},
        ValidationCase{"updateWithoutId",
                       [] {
                           auto companion = profile("Sub");
                           companion.id = ColumnValue<QString>::absent();
                           return ProfileEntriesTable().validateIntegrity(companion, false);
                       },
                       {}},
        ValidationCase{"insertNothing",
                       [] { return ProfileEntriesTable().validateIntegrity(ProfileEntriesCompanion(), true); },
                       {{"id", required}, {"active", required}, {"name", required}, {"lastUpdate", required}}},
        ValidationCase{"expressionIsUnchecked",
                       [] {
                           auto companion = profile("Sub");
                           companion.name =
                               ColumnValue<QString>::expression(SqlExpr::raw(QStringLiteral("?"), {QString()}));
                           return ProfileEntriesTable().validateIntegrity(companion, true);
                       },
                       {}},
        ValidationCase{"nullInNotNullColumn",
                       [] {
                           return DbSchema::profileEntries().validate(
                               {{QStringLiteral("id"), SqlValue()}, {QStringLiteral("url"), SqlValue()}}, false);
                       },
                       {{"id", notNullable}}},
        ValidationCase{"appInsertWithoutFlags",
                       [] {
                           return AppProxyEntriesTable().validateIntegrity(
                               AppProxyEntriesCompanion::insert(AppProxyMode::include, QStringLiteral("org.a")), true);
                       },
                       {}},
        ValidationCase{"appInsertWithoutPackage",
                       [] {
                           AppProxyEntriesCompanion companion;
                           companion.mode = AppProxyMode::exclude;
                           return AppProxyEntriesTable().validateIntegrity(companion, true);
                       },
                       {{"pkgName", required}}},
        ValidationCase{
            "appCustomFlagsUpdate",
            [] {
                return AppProxyEntriesTable().validateIntegrity(
                    AppProxyEntriesCompanion::custom(SqlExpr::raw(QStringLiteral("flags & ?"), {~qint64(4)})), false);
            },
            {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DbValidationText, ListsOneLinePerFailedColumn) {
    EXPECT_EQ(TableLayout::failureText(QStringLiteral("C()"), {{"id", required}, {"name", tooShort}}),
              QStringLiteral("Sorry, C() cannot be used for that because: \n"
                             "• id: This value was required, but isn't present\n"
                             "• name: Must at least be 1 characters long.\n"));
}

} // namespace
} // namespace zelno
