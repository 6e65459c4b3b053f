#pragma once

// Direct access to a database file beside the code under test: builds fixtures from SQL and reads back what was
// stored, through a connection of its own that is closed after each call.

#include <QString>
#include <QStringList>
#include <vector>

namespace zelno::test {

class SqliteFile {
public:
    explicit SqliteFile(QString path)
        : m_path(std::move(path)) {}

    // Runs one or more statements; fails the test on an error.
    void exec(const QString& sql) const;
    // Every row of a query, each value as text ("NULL" for none).
    std::vector<QStringList> rows(const QString& sql) const;
    int userVersion() const;
    // The SQL of every table, view, index and trigger, by name.
    QStringList schema() const;
    QStringList columns(const QString& table) const;

private:
    QString m_path;
};

} // namespace zelno::test
