#pragma once

#include <QWidget>
#include <optional>

namespace zelno {

// A focus stop of no visible size that stands for a link in a text: it tells when it gains or loses the focus, and
// a select, enter or return key pressed and released while it has the focus opens the link.
class LinkAnchor final : public QWidget {
    Q_OBJECT

public:
    LinkAnchor(QString key, QWidget* parent = nullptr);
    const QString& key() const { return m_key; }

signals:
    void focusChanged();
    void activated(const QString& key);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString m_key;
    std::optional<int> m_pressedKey;
};

} // namespace zelno
