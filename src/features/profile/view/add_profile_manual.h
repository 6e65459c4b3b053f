#pragma once

#include "features/profile/model/user_override.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace zelno {

class AutoUpdateControls;
class ToggleSwitch;
class Translations;

// The add-profile sheet's manual page: name, URL, "Disable auto update" and the update interval slider. Checks its
// fields only when "Add" is pressed, then reports the trimmed URL and the override to add.
class AddProfileManual final : public QWidget {
    Q_OBJECT

public:
    explicit AddProfileManual(QWidget* parent = nullptr);

    void retranslate(const Translations& t);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* urlField() const { return m_url; }
    ToggleSwitch* autoUpdateSwitch() const;
    QSlider* intervalSlider() const;
    QLabel* intervalText() const;
    QWidget* intervalSection() const;
    QPushButton* addButton() const { return m_add; }
    QToolButton* closeButton() const { return m_close; }
    // The error under each field after the last "Add"; empty when it passed.
    QString nameError() const;
    QString urlError() const;

signals:
    void closeRequested();
    void submitted(QString url, UserOverride userOverride);

private:
    void submit();
    void showInterval();

    const Translations* m_translations = nullptr;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_urlLabel;
    QLineEdit* m_url;
    QLabel* m_urlError;
    AutoUpdateControls* m_autoUpdate;
    QPushButton* m_add;
};

} // namespace zelno
