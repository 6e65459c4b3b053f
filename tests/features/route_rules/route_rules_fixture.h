/*
 * Prepares a container for tests of the route rules and offers short helpers to add rules and read
 * them back. A test calls start() first, because the helpers work through the container opened
 * there. Rules go in through the notifier, and can be read back as a list, as short texts or as
 * the bytes of the file.
 */
#pragma once

#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_file_dialogs.h"
#include "fakes/shell_fixture.h"
#include "features/route_rules/data/rules_notifier.h"
#include "platform/clipboard_port.h"
#include "platform/file_dialog_port.h"
#include "test_support.h"

#include <QFile>

namespace zelno::test {

// The real rule store in a temporary home, with a fake clipboard and fake file dialogs. The rule list is kept
// alive, as the option record keeps it in the app.
class RouteRulesFixture : public ShellFixture {
protected:
    void start() {
        open({clipboardPortProvider.overrideWithValue(std::shared_ptr<ClipboardPort>(clipboard)),
              fileDialogPortProvider.overrideWithValue(std::shared_ptr<FileDialogPort>(fileDialogs))});
        // Translations and directories are waited for before the rule list is first listened to,
        // so that later code can read them without waiting.
        runTask(container->future(translationsProvider));
        runTask(container->future(appDirectoriesProvider));
        keep = container->listen(rulesNotifierProvider, [](const auto*, const auto&) {});
    }
    RulesNotifier& rules() { return container->notifier(rulesNotifierProvider); }
    std::vector<config::Rule> list() { return container->read(rulesNotifierProvider); }
    QByteArray fileBytes() {
        QFile file(rules().file());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    static config::Rule named(const char* name) {
        config::Rule rule;
        rule.set_name(name);
        return rule;
    }
    // Each rule is waited for before the next is added, so the list follows the order of the
    // names.
    void add(const std::vector<const char*>& names) {
        for (const char* name : names)
            runTask(rules().addRule(named(name)));
    }
    // Shows each rule as its name and its list order, such as "b@0", so one comparison covers the
    // position and the stored number.
    QStringList names() {
        QStringList shown;
        for (const config::Rule& rule : list())
            shown << QString::fromStdString(rule.name()) + u'@' + QString::number(rule.list_order());
        return shown;
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFileDialogs> fileDialogs = std::make_shared<FakeFileDialogs>();
    ProviderSubscription<std::vector<config::Rule>> keep;
};

} // namespace zelno::test
