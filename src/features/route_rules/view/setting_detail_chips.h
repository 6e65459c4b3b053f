#pragma once

#include <QPropertyAnimation>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace zelno {

class TextMap;

// A strip of chips that scrolls sideways, with a button at each end shown while the strip can scroll that way.
class SettingDetailChips final : public QWidget {
    Q_OBJECT

public:
    explicit SettingDetailChips(QWidget* parent = nullptr);

    // Each text passes through chipText with `labels` (may be none) and `shorten`.
    void setItems(const QStringList& items, const TextMap* labels, bool shorten);
    QStringList shownTexts() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateButtons();
    void scrollBy(int pixels);

    QScrollArea* m_scroll;
    QWidget* m_strip;
    QHBoxLayout* m_row;
    QToolButton* m_start;
    QToolButton* m_end;
    QPropertyAnimation m_animation;
};

} // namespace zelno
