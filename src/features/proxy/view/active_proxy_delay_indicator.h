#pragma once

#include <QAbstractButton>
#include <optional>

namespace zelno {

class LoopingPhase;
class Translations;

// The active proxy's delay under the connect button: a placeholder while untested, "Timeout" past 65 s, else the
// delay in milliseconds. A tap asks for a new test (clicked()). Nothing shows without an active proxy.
class ActiveProxyDelayIndicator final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ActiveProxyDelayIndicator(QWidget* parent = nullptr);

    // None: no active proxy value to show.
    void setDelay(std::optional<int> delayMs);
    void retranslate(const Translations& t);
    QString shownText() const;
    // The placeholder's shimmer ticks only while untested and on screen.
    bool isShimmering() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void announce();

    std::optional<int> m_delayMs;
    const Translations* m_translations = nullptr;
    LoopingPhase* m_shimmer;
};

} // namespace zelno
