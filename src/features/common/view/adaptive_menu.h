#pragma once

#include "features/common/view/adaptive_menu_item.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace zelno {

// A drop-down menu anchored at a widget (typically a button) that `builder` makes; the builder receives the toggle
// operation, which opens the menu when it is closed and closes it when it is open.
class AdaptiveMenu final : public QWidget {
    Q_OBJECT

public:
    using AnchorBuilder = std::function<QWidget*(std::function<void()> toggle)>;

    template <typename T>
    AdaptiveMenu(const std::vector<AdaptiveMenuItem<T>>& items, const AnchorBuilder& builder, QWidget* parent = nullptr)
        : AdaptiveMenu(entriesOf(items), builder, parent) {}
    ~AdaptiveMenu() override;

    // The entries of the next opening (the current choice of the moment, say); the anchor stays.
    template <typename T> void setItems(const std::vector<AdaptiveMenuItem<T>>& items) { m_entries = entriesOf(items); }

    QWidget* anchor() const { return m_anchor; }
    // The open menu, if any.
    QMenu* menu() const { return m_menu; }
    bool isOpen() const;
    void toggle();

private:
    struct Entry {
        QString title;
        std::optional<Icon> leadingIcon;
        std::optional<Icon> trailingIcon;
        bool separatorAfter = false;
        std::optional<bool> current;
        std::function<void()> run;
        std::vector<Entry> children;
    };

    AdaptiveMenu(std::vector<Entry> entries, const AnchorBuilder& builder, QWidget* parent);
    template <typename T> static std::vector<Entry> entriesOf(const std::vector<AdaptiveMenuItem<T>>& items) {
        std::vector<Entry> entries;
        for (const AdaptiveMenuItem<T>& item : items) {
            std::function<void()> run;
            if (item.action)
                run = [action = item.action] { action(); };
            entries.push_back({item.title, item.leadingIcon, item.trailingIcon, item.separatorAfter, item.current,
                               std::move(run), entriesOf(item.subItems)});
        }
        return entries;
    }
    QMenu* build(const std::vector<Entry>& entries, QWidget* parent) const;

    std::vector<Entry> m_entries;
    QWidget* m_anchor;
    QPointer<QMenu> m_menu;
};

} // namespace zelno
