/*
 * Shows texts as labels in a scroll area without visible bars, moved by two buttons laid over its
 * ends. The hidden horizontal bar holds the scroll state: the animation drives its value, and its
 * signals lead to updateButtons(), which shows or hides the buttons. setItems() replaces the
 * labels and leaves the layout's trailing stretch in place.
 */
#include "features/route_rules/view/setting_detail_chips.h"

#include "features/route_rules/model/rule_chips.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace zelno {

SettingDetailChips::SettingDetailChips(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(40);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_strip = new QWidget;
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(16, 0, 16, 8);
    m_row->setSpacing(8);
    // Keeps short rows of chips at the left. setItems() counts on this stretch being the last
    // item.
    m_row->addStretch();
    m_scroll->setWidget(m_strip);
    const QColor ink = palette().color(QPalette::ButtonText);
    m_start = new QToolButton(this);
    m_start->setIcon(Icons::icon(Icon::chevronLeft, ink));
    m_start->setFixedSize(48, 24);
    m_start->setProperty("variant", QStringLiteral("tonal"));
    m_end = new QToolButton(this);
    m_end->setIcon(Icons::icon(Icon::chevronRight, ink));
    m_end->setFixedSize(48, 24);
    m_end->setProperty("variant", QStringLiteral("tonal"));
    connect(m_start, &QToolButton::clicked, this, [this] { scrollBy(-150); });
    connect(m_end, &QToolButton::clicked, this, [this] { scrollBy(150); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &SettingDetailChips::updateButtons);
    // New items or a new width change the range without always moving the value, so both signals
    // are needed.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SettingDetailChips::updateButtons);
    m_animation.setTargetObject(m_scroll->horizontalScrollBar());
    m_animation.setPropertyName("value");
    m_animation.setDuration(500);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    updateButtons();
}

void SettingDetailChips::setItems(const QStringList& items, const TextMap* labels, bool shorten) {
    // Stops at the one remaining item, the stretch. takeAt() hands over the layout item but does
    // not delete its widget, so both are deleted here.
    while (m_row->count() > 1) {
        QLayoutItem* item = m_row->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const QString& item : items) {
        auto* chip = new QLabel(chipText(item, labels, shorten), m_strip);
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setTextFormat(Qt::PlainText);
        m_row->insertWidget(at++, chip);
    }
}

QStringList SettingDetailChips::shownTexts() const {
    QStringList texts;
    for (const QLabel* chip : m_strip->findChildren<QLabel*>())
        texts << chip->text();
    return texts;
}

void SettingDetailChips::scrollBy(int pixels) {
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // A click during a running animation starts again from the current position. At 60 with a
    // maximum of 200, a step of 150 aims for 200, not 210.
    m_animation.stop();
    m_animation.setStartValue(bar->value());
    m_animation.setEndValue(std::clamp(bar->value() + pixels, bar->minimum(), bar->maximum()));
    m_animation.start();
}

void SettingDetailChips::updateButtons() {
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    const bool scrolls = bar->maximum() > 0;
    m_start->setVisible(scrolls && bar->value() > bar->minimum());
    m_end->setVisible(scrolls && bar->value() < bar->maximum());
}

void SettingDetailChips::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    // 4 centres the 24-pixel button in the 32 pixels left above the row's bottom margin.
    m_start->move(0, 4);
    m_end->move(width() - m_end->width(), 4);
}

} // namespace zelno

#include "moc_setting_detail_chips.cpp"
