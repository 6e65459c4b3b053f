/*
 * Logs each request, such as "save a.json json", and answers with a copy of the preset path, so
 * the same answer serves again.
 */
#include "fakes/fake_file_dialogs.h"

namespace zelno::test {

QCoro::Task<std::optional<QString>> FakeFileDialogs::saveFile(QString suggestedName, QStringList extensions) {
    shown << QStringLiteral("save ") + suggestedName + u' ' + extensions.join(u',');
    co_return std::optional<QString>(savePath);
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::openFile(QStringList extensions) {
    shown << QStringLiteral("open ") + extensions.join(u',');
    co_return std::optional<QString>(openPath);
}

} // namespace zelno::test
