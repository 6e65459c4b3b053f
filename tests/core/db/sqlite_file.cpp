#include "sqlite_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelno::test {
namespace {

struct Connection {
    explicit Connection(const QString& path) {
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path.toStdString();
    }
    ~Connection() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

} // namespace

void SqliteFile::exec(const QString& sql) const {
    Connection connection(m_path);
    char* error = nullptr;
    if (sqlite3_exec(connection.db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << "fixture SQL failed: " << (error ? error : "") << "\n" << sql.toStdString();
        sqlite3_free(error);
    }
}

std::vector<QStringList> SqliteFile::rows(const QString& sql) const {
    Connection connection(m_path);
    std::vector<QStringList> result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(connection.db);
        return result;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = sqlite3_column_text(statement, i);
            row << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("NULL"));
        }
        result.push_back(row);
    }
    sqlite3_finalize(statement);
    return result;
}

int SqliteFile::userVersion() const {
    return rows(QStringLiteral("PRAGMA user_version")).at(0).at(0).toInt();
}

QStringList SqliteFile::schema() const {
    QStringList result;
    for (const auto& row :
         rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name")))
        result << row.at(0) + QStringLiteral(": ") + row.at(1);
    return result;
}

QStringList SqliteFile::columns(const QString& table) const {
    QStringList result;
    for (const auto& row : rows(QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")")))
        result << row.at(1);
    return result;
}

} // namespace zelno::test
