/*
 * Lays out three square add buttons in a row, an area for free profiles that can be switched on,
 * and a bar with the free switch and the help button. The squares follow the page's width:
 * buttonSize computes the side, resizeEvent applies it and heightForWidth adds the fixed parts
 * below. Whoever owns the page connects the buttons and feeds it texts, the free state and the
 * mobile form.
 */
#include "features/profile/view/add_profile_options.h"

#include "core/localization/translations.h"
#include "ui/theme/icons.h"
#include "ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kBarHeight = 52;
constexpr int kBottomRoom = 32;
// Used both to fix the area's height and to compute the page's, so the two agree.
constexpr int kFreeAreaHeight = 180;

// One add button: its icon, a gap and its one-line label, centred together in the box.
class AddOptionButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

    void setLabelGap(int gap) {
        m_labelGap = gap;
        // The gap is known only to paintEvent, so Qt does not repaint by itself when it changes.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton box;
        initStyleOption(&box);
        // With text and icon taken out, the style draws just the button's box and its hover or
        // pressed look; both are then painted by hand below.
        box.text.clear();
        box.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, box);

        const QSize iconSide = iconSize();
        const int textHeight = fontMetrics().height();
        // Centres icon, gap and label as one block. For a height of 150, an icon of 40, a gap of 8
        // and a text height of 20, top is (150 - 40 - 8 - 20) / 2 = 41 and the label starts at 89,
        // which leaves 41 below it.
        const int top = (height() - iconSide.height() - m_labelGap - textHeight) / 2;
        icon().paint(&painter, QRect(QPoint((width() - iconSide.width()) / 2, top), iconSide));
        const QRect line(kLabelInset, top + iconSide.height() + m_labelGap, width() - 2 * kLabelInset, textHeight);
        painter.setPen(palette().color(QPalette::ButtonText));
        // A label too long for the line ends in an ellipsis instead of running over the box's
        // edge.
        painter.drawText(line, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, line.width()));
    }

private:
    static constexpr int kLabelInset = 8;
    int m_labelGap = 8;
};

QToolButton* addOption(Icon icon, const QString& key, QWidget* parent) {
    auto* button = new AddOptionButton(parent);
    button->setObjectName(key);
    button->setProperty("role", QStringLiteral("addOption"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::icon(icon, parent->palette().color(QPalette::Highlight)));
    // Ignoring the width hint keeps long labels from widening one button: equal stretch then gives
    // all three the same width. The height is set by resizeEvent.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

} // namespace

AddProfileOptions::AddProfileOptions(QWidget* parent)
    : QWidget(parent)
    , m_clipboard(addOption(Icon::contentPaste, QStringLiteral("add_from_clipboard_button"), this))
    , m_file(addOption(Icon::insertDriveFile, QStringLiteral("add_from_file_button"), this))
    , m_manual(addOption(Icon::add, QStringLiteral("add_manually_button"), this))
    , m_freeArea(new QWidget(this))
    , m_freeNotFound(new QLabel(m_freeArea))
    , m_freeLabel(new QLabel(this))
    , m_free(new ToggleSwitch(this))
    , m_help(new QPushButton(this)) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(buttonGap, 0, buttonGap, 0);
    buttons->setSpacing(buttonGap);
    for (QToolButton* button : {m_clipboard, m_file, m_manual})
        buttons->addWidget(button, 1);

    m_freeNotFound->setAlignment(Qt::AlignCenter);
    m_freeNotFound->setProperty("role", QStringLiteral("body"));
    auto* freeLayout = new QVBoxLayout(m_freeArea);
    freeLayout->addWidget(m_freeNotFound);
    m_freeArea->setFixedHeight(kFreeAreaHeight);
    m_freeArea->hide();

    m_free->setObjectName(QStringLiteral("free"));
    m_freeLabel->setProperty("role", QStringLiteral("body"));
    m_freeLabel->setBuddy(m_free);
    m_help->setObjectName(QStringLiteral("help"));
    m_help->setProperty("variant", QStringLiteral("tonal"));
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setIcon(Icons::icon(Icon::help, palette().color(QPalette::WindowText)));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(buttonGap, 0, buttonGap, 0);
    bar->addWidget(m_freeLabel);
    bar->addSpacing(8);
    bar->addWidget(m_free);
    bar->addStretch(1);
    bar->addWidget(m_help);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(buttonGap);
    column->addLayout(buttons);
    column->addWidget(m_freeArea);
    // Pushes the bar to the bottom edge when the page is taller than its content.
    column->addStretch(1);
    column->addLayout(bar);
    setMobile(false);
}

void AddProfileOptions::retranslate(const Translations& t) {
    m_clipboard->setText(t.common.clipboard());
    m_file->setText(t.common.file());
    m_manual->setText(t.common.manually());
    m_freeLabel->setText(t.common.free());
    m_free->setAccessibleName(t.common.free());
    m_help->setText(t.common.help());
    m_freeNotFound->setText(t.pages.profiles.freeSubNotFound());
}

void AddProfileOptions::setFreeShown(bool shown) {
    m_free->showState(shown);
    m_freeArea->setVisible(shown);
    // The area adds 180 to the page's height or takes it away, so the surrounding layout has to
    // ask again.
    updateGeometry();
}

void AddProfileOptions::setMobile(bool mobile) {
    m_mobile = mobile;
    const int icon = mobile ? 32 : 40;
    for (QToolButton* button : {m_clipboard, m_file, m_manual}) {
        button->setIconSize(QSize(icon, icon));
        // The cast holds because all three buttons come from addOption, which creates nothing but
        // AddOptionButton.
        static_cast<AddOptionButton*>(button)->setLabelGap(mobile ? 4 : 8);
    }
}

// Four gaps: one at each edge and two between the buttons. With a gap of 16, say, a width of 592
// gives (592 - 64) / 3 = 176. A width smaller than the gaps gives 0, not a negative side.
int AddProfileOptions::buttonSize(int width) {
    return std::max((width - 4 * buttonGap) / 3, 0);
}

int AddProfileOptions::heightForWidth(int width) const {
    // A side of 176 gives 176 + 52 + 32 = 260, or 440 with the free area. isVisibleTo counts the
    // area even while the page itself is hidden, so the height is right before it is shown.
    return buttonSize(width) + kBarHeight + kBottomRoom + (m_freeArea->isVisibleTo(this) ? kFreeAreaHeight : 0);
}

QSize AddProfileOptions::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

void AddProfileOptions::resizeEvent(QResizeEvent* event) {
    // Taken from the width alone, so making the buttons taller does not change the side again.
    const int side = buttonSize(event->size().width());
    for (QToolButton* button : {m_clipboard, m_file, m_manual})
        button->setFixedHeight(side);
    QWidget::resizeEvent(event);
}

} // namespace zelno

#include "moc_add_profile_options.cpp"
