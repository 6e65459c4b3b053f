#pragma once

#include "ui/title_page.h"

class QVBoxLayout;

namespace zelno {

// A settings page: its app bar and a scrolling column of rows.
class SettingsListPage : public TitlePage {
    Q_OBJECT

public:
    SettingsListPage(ProviderContainer& container, QString titleKey, bool canGoBack, QWidget* parent = nullptr);

protected:
    // Appends `row` to the column and gives it the row height.
    template <typename W> W* add(W* row) {
        addRow(row);
        return row;
    }
    void addRow(QWidget* row);
    QWidget* list() const { return m_list; }
    QVBoxLayout* column() const { return m_column; }

private:
    QWidget* m_list;
    QVBoxLayout* m_column;
};

} // namespace zelno
