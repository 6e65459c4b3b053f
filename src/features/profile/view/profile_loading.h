#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace zelno {

class Translations;

// What the add-profile sheet shows while an add runs: "Adding profile...", a running bar and "Cancel".
class ProfileLoading final : public QWidget {
    Q_OBJECT

public:
    explicit ProfileLoading(QWidget* parent = nullptr);

    void retranslate(const Translations& t);
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

private:
    QLabel* m_text;
    QPushButton* m_cancel;
};

} // namespace zelno
