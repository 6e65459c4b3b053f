/*
 * Builds the editing page of one rule and keeps it in step with the rule held by
 * `ruleNotifierProvider` for its order id. A click on a row leads to `edit`, which opens the list
 * page or awaits a dialog and hands the answer to the notifier. The page doesn't write the answer
 * into its rows itself: the changed rule comes back through the `m_rule` subscription and
 * `showRule` fills them. Saving is a separate step, enabled by `m_edited`, and closes the page
 * when it has finished.
 */
#include "features/route_rules/view/rule_page.h"

#include "core/localization/locale_preferences.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "features/route_rules/view/setting_detail_chips.h"
#include "singbox/model/route_rule_codec.h"
#include "ui/app_bar_button.h"
#include "ui/list_tile.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Names the four fields that are not lists, so a value added to `RuleEnum` counts as a list until
// it is named here too. Such a field must come out of `valuesOf` as an array of strings. The
// protocols hold several values as well, but are picked in a checkbox dialog.
bool isListField(RuleEnum field) {
    return field != RuleEnum::name && field != RuleEnum::outbound && field != RuleEnum::network &&
           field != RuleEnum::protocol;
}

std::map<QString, QString> labelsOf(const TextMap& map) {
    std::map<QString, QString> labels;
    for (const auto& [key, text] : map)
        labels.emplace(key, text);
    return labels;
}

// Reads the rule through its JSON form, so one lookup by name serves every list field without a
// case for each. A field that is absent or not an array gives an empty list. The elements must be
// strings, since `get<std::string>` throws on another type.
QStringList valuesOf(const config::Rule& rule, RuleEnum field) {
    const nlohmann::ordered_json map = RouteRuleCodec::toProto3Json(rule);
    const auto found = map.find(protoNameOf(field).toStdString());
    QStringList values;
    if (found == map.end() || !found->is_array())
        return values;
    for (const auto& value : *found)
        values << QString::fromStdString(value.get<std::string>());
    return values;
}

// The new value of a field that has a dialog of its own; none when the dialog was cancelled.
QCoro::Task<std::optional<RuleFieldValue>> askFor(ProviderContainer& container, RuleEnum field, QString title,
                                                  config::Rule rule, std::map<QString, QString> outbounds,
                                                  std::map<QString, QString> networks,
                                                  std::map<QString, QString> protocols) {
    // The rule, the title and the labels are taken by value because the coroutine is suspended
    // while a dialog is open, and its frame has to own them. The container is a reference and must
    // outlive the dialog.
    auto& dialogs = container.notifier(dialogNotifierProvider);
    switch (field) {
    case RuleEnum::name: {
        auto asking = dialogs.showSettingText(title, {}, QString::fromStdString(rule.name()));
        const auto text = co_await std::move(asking);
        // A missing answer alone counts as cancelled; an emptied text that the dialog hands back
        // is still a new value.
        co_return text ? std::optional<RuleFieldValue>(*text) : std::nullopt;
    }
    case RuleEnum::outbound: {
        SettingRadioOptions<config::Outbound> options{
            .title = title,
            .values = {config::proxy, config::direct, config::direct_with_fragment, config::block},
            .selected = rule.outbound(),
            .defaultValue = config::direct,
            .texts = std::move(outbounds),
        };
        auto asking = dialogs.showSettingRadio(std::move(options));
        const auto value = co_await std::move(asking);
        co_return value ? std::optional<RuleFieldValue>(*value) : std::nullopt;
    }
    case RuleEnum::network: {
        SettingRadioOptions<config::Network> options{
            .title = title,
            .values = {config::all, config::tcp, config::udp},
            .selected = rule.network(),
            .defaultValue = config::all,
            .texts = std::move(networks),
        };
        auto asking = dialogs.showSettingRadio(std::move(options));
        const auto value = co_await std::move(asking);
        co_return value ? std::optional<RuleFieldValue>(*value) : std::nullopt;
    }
    // Serves the protocols, as `edit` sends the list fields to their own page before it gets here.
    // A repeated enum field yields plain ints, hence the cast.
    default: {
        std::vector<config::Protocol> selected;
        for (const int protocol : rule.protocol())
            selected.push_back(static_cast<config::Protocol>(protocol));
        auto asking = dialogs.showSettingCheckbox(title, selected, std::move(protocols));
        const auto value = co_await std::move(asking);
        co_return value ? std::optional<RuleFieldValue>(*value) : std::nullopt;
    }
    }
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

} // namespace

RulePage::RulePage(ProviderContainer& container, std::optional<int> orderId, bool canGoBack,
                   std::function<void(RuleEnum)> openList, std::function<void()> close, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.settings.routing.routeRule.rule.title"), canGoBack, parent)
    , m_container(container)
    , m_orderId(orderId)
    , m_openList(std::move(openList))
    , m_close(std::move(close)) {
    setObjectName(QStringLiteral("rulePage"));
    m_save = new AppBarButton(QStringLiteral("saveRule"), 20);
    connect(m_save, &QToolButton::clicked, this, [this] {
        // The coroutine captures nothing and takes what it needs as parameters: captures belong to
        // the lambda object, which is gone when the click handler returns, while parameters are
        // kept in the coroutine's frame. The page is held by a `QPointer`, which turns null if the
        // page is destroyed during the save, so `m_close` isn't called on a dead page. If the save
        // throws, the page isn't closed either.
        const auto save = [](ProviderContainer& container, std::optional<int> order,
                             QPointer<RulePage> page) -> QCoro::Task<> {
            auto saving = container.notifier(ruleNotifierProvider(order)).save();
            co_await std::move(saving);
            if (page)
                page->m_close();
        };
        detach(save(m_container, m_orderId, this), QStringLiteral("saving a rule"), m_logger);
    });
    addAppBarAction(m_save);

    auto* scroll = new QScrollArea(body());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 8, 0, 88);
    rows->setSpacing(0);
    const auto warning = [this, column, rows] {
        auto* line = new QWidget(column);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->addWidget(divider(line), 1);
        auto* icon = new QLabel(line);
        icon->setPixmap(Icons::pixmap(Icon::warning, 16, FixedColours::warning, devicePixelRatioF()));
        layout->addWidget(icon);
        auto* text = new QLabel(line);
        text->setProperty("role", QStringLiteral("secondary"));
        layout->addWidget(text);
        layout->addWidget(divider(line), 1);
        rows->addWidget(line);
        // The label has no text yet; `retranslate` sets it for each label collected here.
        m_warnings.push_back(text);
    };
    const auto line = [column, rows] {
        auto* holder = new QWidget(column);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(16, 4, 16, 4);
        layout->addWidget(divider(holder));
        rows->addWidget(holder);
    };
    const auto add = [this, column, rows](std::initializer_list<RuleEnum> fields) {
        for (const RuleEnum field : fields)
            addRow(field, column, rows);
    };
    // The order of these calls is the order on screen, as each one appends to the same column.
    add({RuleEnum::name, RuleEnum::outbound});
    line();
    add({RuleEnum::ruleSet});
    warning();
    add({RuleEnum::processName, RuleEnum::processPath});
    line();
    add({RuleEnum::network, RuleEnum::portRange, RuleEnum::sourcePortRange, RuleEnum::protocol});
    line();
    add({RuleEnum::ipCidr, RuleEnum::sourceIpCidr});
    line();
    add({RuleEnum::domain, RuleEnum::domainSuffix, RuleEnum::domainKeyword, RuleEnum::domainRegex});
    rows->addStretch();
    scroll->setWidget(column);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Subscribed after the rows are built, because `showRule` looks its tiles up in `m_rows` with
    // `[]`, which would insert a null pointer for a field not yet added.
    m_rule = container.listen(
        ruleNotifierProvider(orderId), [this](const config::Rule*, const config::Rule& next) { showRule(next); }, true);
    m_edited = container.listen(
        isRuleEditedProvider(orderId), [this](const bool*, const bool& edited) { m_save->setEnabled(edited); }, true);
    // The base constructor can't reach this class's override, so the first texts are set here,
    // when the save button, rows and warnings exist.
    if (const Translations* t = currentTranslations(container))
        retranslate(*t);
}

void RulePage::addRow(RuleEnum field, QWidget* column, QVBoxLayout* rows) {
    auto* tile = new ListTile(Icon::edit, column);
    tile->hideLeading();
    tile->setObjectName(QStringLiteral("ruleRow_") + nameOf(field));
    // A field may be added once. For a second tile `emplace` would keep the first, and the new one
    // would stay on screen without title or value.
    m_rows.emplace(field, tile);
    connect(tile, &QAbstractButton::clicked, this, [this, field] { edit(field); });
    rows->addWidget(tile);
    // The other fields show their value as the tile's subtitle. A list gets a count at the end of
    // its tile and a strip of chips below, entered in `m_counts` and `m_chips` together so that
    // `showRule` finds one for the other.
    if (!isListField(field))
        return;
    auto* count = new QLabel;
    count->setProperty("role", QStringLiteral("body"));
    tile->setTrailing(count);
    m_counts.emplace(field, count);
    auto* chips = new SettingDetailChips(column);
    chips->setObjectName(QStringLiteral("ruleChips_") + nameOf(field));
    m_chips.emplace(field, chips);
    rows->addWidget(chips);
}

void RulePage::showRule(const config::Rule& rule) {
    const Translations* t = currentTranslations(m_container);
    // Without translations nothing is filled in; `retranslate` ends with another call, so the
    // values appear along with the texts.
    if (!t)
        return;
    const auto& texts = t->pages.settings.routing.routeRule.rule;
    const QString name = QString::fromStdString(rule.name());
    m_rows[RuleEnum::name]->setSubtitle(name.isEmpty() ? t->common.empty() : name);
    const QString outbound = config::textOf(rule.outbound());
    // A value that the translations don't know is shown by its raw name rather than left blank.
    // The network and the protocols do the same.
    m_rows[RuleEnum::outbound]->setSubtitle(texts.outbound().value(outbound).value_or(outbound));
    const QString network = config::textOf(rule.network());
    m_rows[RuleEnum::network]->setSubtitle(texts.network().value(network).value_or(network));
    QStringList protocols;
    for (const int protocol : rule.protocol()) {
        const QString protocolName = QString::fromStdString(config::Protocol_Name(protocol));
        protocols << texts.protocol().value(protocolName).value_or(protocolName);
    }
    // Several protocols are joined into one line. With none chosen, the text under the empty key
    // is used if there is one, and the common text for empty otherwise.
    m_rows[RuleEnum::protocol]->setSubtitle(protocols.isEmpty()
                                                ? texts.protocol().value(QString()).value_or(t->common.empty())
                                                : protocols.join(QStringLiteral(", ")));
    for (const auto& [field, chips] : m_chips) {
        // Each call converts the whole rule to JSON, so one refresh does so for each of the eleven
        // list fields. Three domains give the count 3 and a visible strip; no domains give 0 and a
        // hidden strip, which leaves no gap in the column.
        const QStringList values = valuesOf(rule, field);
        m_counts[field]->setText(QString::number(values.size()));
        chips->setItems(values, nullptr, field == RuleEnum::ruleSet);
        chips->setVisible(!values.isEmpty());
    }
}

void RulePage::edit(RuleEnum field) {
    const Translations* t = currentTranslations(m_container);
    if (!t)
        return;
    // A list field ends here: its values are edited on the page that `m_openList` opens, and no
    // dialog is started.
    if (isListField(field)) {
        m_openList(field);
        return;
    }
    const auto& texts = t->pages.settings.routing.routeRule.rule;
    // Read at the time of the click, so the dialog starts from the notifier's present rule,
    // including changes not yet saved.
    const config::Rule rule = m_container.read(ruleNotifierProvider(m_orderId));
    const QString title = presentOf(field, *t);
    // Captures nothing, for the same reason as the save coroutine. It doesn't touch the page, so
    // an answer that comes after the page is gone still reaches the notifier of that order id. A
    // cancelled dialog leaves the rule as it was.
    const auto apply = [](ProviderContainer& container, std::optional<int> order, RuleEnum field,
                          QCoro::Task<std::optional<RuleFieldValue>> asking) -> QCoro::Task<> {
        const std::optional<RuleFieldValue> value = co_await std::move(asking);
        if (value)
            container.notifier(ruleNotifierProvider(order)).update(field, *value);
    };
    detach(apply(m_container, m_orderId, field,
                 askFor(m_container, field, title, rule, labelsOf(texts.outbound()), labelsOf(texts.network()),
                        labelsOf(texts.protocol()))),
           QStringLiteral("editing a rule field"), m_logger);
}

void RulePage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    m_save->setGlyph(Icon::check);
    m_save->setAccessibleName(t.common.save());
    for (const auto& [field, tile] : m_rows)
        tile->setTitle(presentOf(field, t));
    for (QLabel* warning : m_warnings)
        warning->setText(t.pages.settings.routing.routeRule.rule.onlyTunMode());
    // The subtitles hold translated texts too, so the rule is shown again after a change of
    // language. It is read from the notifier, which keeps unsaved edits on screen.
    showRule(m_container.read(ruleNotifierProvider(m_orderId)));
}

} // namespace zelno

#include "moc_rule_page.cpp"
