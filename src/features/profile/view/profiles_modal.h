#pragma once

#include "state/providers.h"
#include "ui/text_binding.h"

#include <QWidget>

class QPushButton;

namespace zelno {

class ProfilesList;
class Translations;

// The profiles as a bottom sheet on narrow windows: the list, then "Sort" and "Update subscriptions". Opens at 0.6 of
// the window's height and can be dragged up to 0.85; the wheel grows it to 0.85 before it scrolls the list, and
// shrinks it back once the list is at its top. Closes itself after a selection and when the last profile is gone.
class ProfilesModal final : public QWidget {
    Q_OBJECT

public:
    explicit ProfilesModal(ProviderContainer& container, QWidget* parent = nullptr);

    ProfilesList* list() const { return m_list; }
    QPushButton* sortButton() const { return m_sort; }
    QPushButton* updateButton() const { return m_update; }

    static constexpr double initialExtent = 0.6;
    static constexpr double maximumExtent = 0.85;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate(const Translations& t);
    void close();

    ProviderContainer& m_container;
    ProfilesList* m_list;
    QPushButton* m_sort;
    QPushButton* m_update;
    bool m_extentsSet = false;
    TextBinding m_translations;
};

} // namespace zelno
