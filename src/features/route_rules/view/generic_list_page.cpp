/*
 * Shows the string list that genericListNotifierProvider holds for one rule and field, and sends
 * edits back to that notifier. Rows are not changed directly: a click calls the notifier, the
 * subscription delivers the new list, and showValues() rebuilds the rows from it. showValues()
 * ends in retranslate(), because the add button's text and shape depend on whether the list is
 * empty. Adding, updating and clearing first wait for a dialog in a detached coroutine.
 */
#include "features/route_rules/view/generic_list_page.h"

#include "core/localization/locale_preferences.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/view/custom_text_scroll.h"
#include "ui/app_bar_button.h"
#include "ui/floating_action_button.h"
#include "ui/list_tile.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

GenericListPage::GenericListPage(ProviderContainer& container, std::optional<int> orderId, RuleEnum field,
                                 bool canGoBack, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.settings.routing.routeRule.rule.title"), canGoBack, parent)
    , m_container(container)
    , m_key{orderId, field} {
    setObjectName(QStringLiteral("genericListPage"));
    m_clear = new AppBarButton(QStringLiteral("clearList"), 20);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        const Translations* t = currentTranslations(m_container);
        if (!t)
            return;
        const auto& texts = t->pages.settings.routing.routeRule.genericList;
        // Captures nothing and takes its values as parameters: those are copied into the
        // coroutine, while captures would live in the lambda object, which is gone once the
        // coroutine resumes after the dialog. The container is a reference and has to outlive the
        // wait.
        const auto clear = [](ProviderContainer& container, GenericListKey key, QString title,
                              QString message) -> QCoro::Task<> {
            auto asking = container.notifier(dialogNotifierProvider).showConfirmation(title, message);
            if (co_await std::move(asking))
                container.notifier(genericListNotifierProvider(key)).reset();
        };
        detach(clear(m_container, m_key, texts.clearList(), texts.clearListMsg()), QStringLiteral("clearing a list"),
               m_logger);
    });
    addAppBarAction(m_clear);

    auto* scroll = new QScrollArea(body());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_column = new QWidget;
    m_rows = new QVBoxLayout(m_column);
    // The add button floats over the scroll area outside its layout; the larger bottom margin
    // leaves room after the last row.
    m_rows->setContentsMargins(0, 8, 0, 88);
    m_rows->setSpacing(0);
    // This stretch keeps the rows at the top. It must stay the last item, as showValues() counts
    // on it.
    m_rows->addStretch();
    scroll->setWidget(m_column);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_add = new FloatingActionButton(QStringLiteral("addValue"), body());
    m_add->setIconSize(QSize(24, 24));
    connect(m_add, &QPushButton::clicked, this, [this] { askForValue(std::nullopt); });

    // Comes after all widgets are made, because showValues() uses m_rows, m_column and m_clear,
    // and m_add through retranslate().
    m_values = container.listen(
        genericListNotifierProvider(m_key), [this](const QStringList*, const QStringList& next) { showValues(next); },
        true);
    if (const Translations* t = currentTranslations(container))
        retranslate(*t);
}

void GenericListPage::showValues(const QStringList& values) {
    // Leaves just the stretch: with three values the count is 4, and three rows go. takeAt() hands
    // over the layout item without its widget, so both are deleted.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QColor ink = palette().color(QPalette::WindowText);
    for (int index = 0; index < values.size(); ++index) {
        auto* tile = new ListTile(Icon::edit, m_column);
        tile->hideLeading();
        tile->setTitle(values[index]);
        // One line; a value too long for it scrolls, read left to right whatever the language.
        auto* value = new CustomTextScroll(values[index]);
        value->setObjectName(QStringLiteral("genericListValue"));
        value->setLayoutDirection(Qt::LeftToRight);
        tile->setTitleWidget(value);
        auto* remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(Icons::icon(Icon::close, ink));
        // The captured index is a position in this list. It stays right because every delivered
        // change rebuilds all rows: after removing the first of two values, the remaining row is
        // made anew with index 0.
        connect(remove, &QToolButton::clicked, this,
                [this, index] { m_container.notifier(genericListNotifierProvider(m_key)).remove(index); });
        tile->setTrailing(remove);
        connect(tile, &QAbstractButton::clicked, this, [this, index] { askForValue(index); });
        // Inserting at the value's own index keeps the stretch behind the rows.
        m_rows->insertWidget(index, tile);
    }
    m_clear->setEnabled(!values.isEmpty());
    if (const Translations* t = currentTranslations(m_container))
        retranslate(*t);
}

// With an index, edits that value; without one, adds a new value. Both use the same dialog and
// differ in its title, its starting text and the notifier call at the end.
void GenericListPage::askForValue(std::optional<int> index) {
    const Translations* t = currentTranslations(m_container);
    if (!t)
        return;
    const auto& texts = t->pages.settings.routing.routeRule.genericList;
    const QString title = index ? texts.update() : texts.addNew();
    // value() gives an empty string if the index is past the end, where operator[] would not be
    // allowed.
    const QString value = index ? m_container.read(genericListNotifierProvider(m_key)).value(*index) : QString();
    // Free of captures for the same reason as the clearing coroutine in the constructor.
    const auto ask = [](ProviderContainer& container, GenericListKey key, std::optional<int> index, QString title,
                        RuleFieldCheck check, QString value) -> QCoro::Task<> {
        auto asking = container.notifier(dialogNotifierProvider).showSettingText(title, check, value);
        const std::optional<QString> text = co_await std::move(asking);
        // No text means the dialog ended without an answer, and the list stays as it is.
        if (!text)
            co_return;
        auto& list = container.notifier(genericListNotifierProvider(key));
        if (index)
            list.update(*index, text);
        else
            list.add(text);
    };
    // The field decides the check, so the dialog tests the text by the rules of this kind of
    // value.
    detach(ask(m_container, m_key, index, title, validatorOf(m_key.field, *t), value),
           QStringLiteral("editing a list value"), m_logger);
}

// Runs on a language change and after each rebuild of the rows. The base version goes first so
// that the title set at the end is the one that remains.
void GenericListPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    m_clear->setGlyph(Icon::deleteSweep);
    m_clear->setAccessibleName(t.pages.settings.routing.routeRule.genericList.clearList());
    const bool empty = m_container.read(genericListNotifierProvider(m_key)).isEmpty();
    m_add->setIcon(Icons::icon(Icon::add, palette().color(QPalette::HighlightedText)));
    // An empty list gets a wide button with text; otherwise the text goes and the width is capped
    // at 56.
    m_add->setText(empty ? t.pages.settings.routing.routeRule.genericList.addNew() : QString());
    m_add->setAccessibleName(t.pages.settings.routing.routeRule.genericList.addNew());
    // Round while the list has values.
    m_add->setMaximumWidth(empty ? QWIDGETSIZE_MAX : 56);
    // Has to follow the changes of text and width, which alter the button's size.
    m_add->place();
    // The page's title is the field's.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property("role").toString() == QStringLiteral("title"))
            label->setText(presentOf(m_key.field, t));
    }
}

} // namespace zelno

#include "moc_generic_list_page.cpp"
