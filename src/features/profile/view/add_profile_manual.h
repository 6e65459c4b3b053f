#pragma once

#include "features/profile/model/user_override.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QSlider;
class QToolButton;

namespace zelno {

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
    ToggleSwitch* autoUpdateSwitch() const { return m_disableAutoUpdate; }
    QSlider* intervalSlider() const { return m_interval; }
    QLabel* intervalText() const { return m_intervalText; }
    QWidget* intervalSection() const { return m_intervalSection; }
    QPushButton* addButton() const { return m_add; }
    QToolButton* closeButton() const { return m_close; }
    // The error under each field after the last "Add"; empty when it passed.
    QString nameError() const;
    QString urlError() const;

signals:
    void closeRequested();
    void submitted(QString url, UserOverride userOverride);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void showInterval();
    void showIntervalSection(bool shown);

    const Translations* m_translations = nullptr;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_urlLabel;
    QLineEdit* m_url;
    QLabel* m_urlError;
    QLabel* m_disableAutoUpdateLabel;
    ToggleSwitch* m_disableAutoUpdate;
    QWidget* m_intervalSection;
    QLabel* m_intervalLabel;
    QLabel* m_intervalText;
    QSlider* m_interval;
    QPropertyAnimation* m_intervalAnimation;
    QPushButton* m_add;
};

} // namespace zelno
