/*
 * Assembles the quick-settings sheet as one scrollable column and keeps its service-mode segments
 * in step with the stored option. A click only asks the option's notifier for an update; the
 * change comes back through the subscription to refresh, which marks the current mode. Changed
 * translations take the same path, so refresh sets both the checked state and the labels. The
 * sharing and chain parts are widgets of their own that get the same container.
 */
#include "features/chain/view/quick_settings_modal.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/chain/view/chain_quick_settings.h"
#include "features/settings/data/config_options.h"
#include "features/settings/view/lan_sharing_preference_widget.h"
#include "ui/text_binding.h"
#include "ui/theme/focus_ring.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelno {

namespace {

// The position in this array is also the button id in the group, which the click handler and
// refresh both rely on; its order is the order of the segments on the sheet.
constexpr std::array<ServiceMode, 3> kModes{ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun};

// One segment of the service-mode choice: the chosen one filled with the accent, the others outlined.
class Segment final : public QAbstractButton {
public:
    Segment() {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(40);
    }
    // Leaves 12 pixels on either side of the centred text.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 24, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        // Inset by a pixel so that the antialiased outline is not cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = accent;
        // An alpha of 64 out of 255 tints the chosen segment with about a quarter of the accent; 0
        // leaves the others with just their outline.
        fill.setAlpha(isChecked() ? 64 : 0);
        painter.setBrush(fill);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawRoundedRect(box, 8, 8);
        if (showsFocusRing(this))
            paintFocusRing(painter, rect(), 8, palette().color(QPalette::WindowText));
        painter.setPen(isChecked() ? palette().color(QPalette::Link) : palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// As tall as its content at the width it is given: on a narrow sheet the levels' names take a second line, which the
// content's size hint does not count.
class FittingScrollArea final : public QScrollArea {
public:
    // Answers false until a widget is set. heightForWidth uses the widget directly, so it may be
    // asked only once this is true.
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return widget()->heightForWidth(width); }
};

// A plain frame line is drawn in the widget's foreground role, so Mid gives it the colour of the
// segments' outlines. The caller's layout takes ownership.
QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

QuickSettingsModal::QuickSettingsModal(ProviderContainer& container, std::function<void()> openChainOptions,
                                       QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_modes(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("quickSettingsModal"));
    auto* scroll = new FittingScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(4);
    // Exclusive, so checking one segment unchecks the one before it.
    m_modes->setExclusive(true);
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        auto* segment = new Segment;
        segment->setObjectName(QStringLiteral("serviceModeSegment") + QString::number(i));
        m_modes->addButton(segment, int(i));
        segments->addWidget(segment, 1);
    }
    // idClicked comes from user clicks and not from setChecked, so the marking done by refresh
    // cannot start another update.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        const ServiceMode mode = kModes[static_cast<std::size_t>(id)];
        // Clicking the segment of the current mode must not write the option again.
        if (mode == m_container.read(ConfigOptions::serviceMode))
            return;
        // A slot cannot await the update, so the task is handed to detach with a description and
        // this class's logger.
        detach(m_container.notifier(ConfigOptions::serviceMode).update(mode),
               QStringLiteral("choosing the service mode"), Logger::forType<QuickSettingsModal>());
    });
    column->addLayout(segments);
    column->addWidget(divider());
    column->addWidget(new LanSharingPreferenceWidget(container));
    column->addWidget(divider());
    column->addWidget(new ChainQuickSettings(container, std::move(openChainOptions)));
    // Takes up spare height, keeping the parts together at the top when the sheet is taller than
    // its content.
    column->addStretch(1);
    scroll->setWidget(content);

    // Registered only after the segments are in the group, because refresh looks each of them up
    // by id.
    m_serviceMode = container.listen(ConfigOptions::serviceMode, [this](const auto*, const auto&) { refresh(); });
    m_translations = bindTexts(container, [this](const Translations&) { refresh(); });
}

// Reads the mode and the translations afresh instead of taking them as arguments, so either
// subscription can call it.
void QuickSettingsModal::refresh() {
    const ServiceMode current = m_container.read(ConfigOptions::serviceMode);
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        QAbstractButton* segment = m_modes->button(int(i));
        // The group ignores unchecking its checked button, so the loop works in both directions.
        // From proxy to tun, the false for segment 0 has no effect and the true for segment 2
        // unchecks it; from tun to proxy, the true for segment 0 already unchecks segment 2.
        segment->setChecked(kModes[i] == current);
        // Without loaded translations the segments keep the texts they have, while the checked
        // state is still updated.
        if (t) {
            segment->setText(presentShort(kModes[i], **t));
            segment->setAccessibleName(segment->text());
        }
    }
}

} // namespace zelno

#include "moc_quick_settings_modal.cpp"
