#pragma once

#include "features/profile/model/json_editor_model.h"
#include "ui/theme/icons.h"

#include <QFrame>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace zelno {

class JsonTreeDelegate;
class JsonTreeModel;
class Translations;

// The JSON editor's widgets over its headless model: a header bar (view menu, search with its result count and
// arrows, fold buttons, format, copy) above the tree of rows or the text view. Always laid out left to right.
class JsonEditor final : public QFrame {
    Q_OBJECT

public:
    // `copy` puts a text on the clipboard.
    JsonEditor(nlohmann::ordered_json value, std::function<void(JsonEditorModel::EditedValue)> onChanged,
               JsonEditorModel::Options options, std::function<void(QString)> copy, QWidget* parent = nullptr);
    ~JsonEditor() override;

    void setTranslations(std::shared_ptr<const Translations> t);

    JsonEditorModel& model() const { return *m_model; }
    QListView* tree() const { return m_tree; }
    QPlainTextEdit* textView() const { return m_text; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* resultCount() const { return m_results; }
    QToolButton* viewButton() const { return m_viewButton; }
    // Opens the row menu of the row at `row` below `position` (global).
    void openRowMenu(int row, const QPoint& position);

signals:
    // The user changed the text view's text.
    void textEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onStateChanged();
    void showEditor(JsonEditorModel::Editor editor);
    // Puts the model's text into the text view.
    void showText();
    void scrollToFocusedMatch();
    void placeHeaderTools();
    void paintSearchIcon();
    void placeViewArrow();
    void clicked(const QModelIndex& index, const QPoint& point);
    void edit(const QModelIndex& index, int part);
    QString menuText(const JsonEditorModel::MenuEntry& entry) const;
    // The glyph beside a row menu entry; the headings and dividers have none.
    static std::optional<Icon> menuIcon(const JsonEditorModel::MenuEntry& entry);

    std::unique_ptr<JsonEditorModel> m_model;
    std::function<void(QString)> m_copy;
    std::shared_ptr<const Translations> m_translations;
    QWidget* m_header;
    QLabel* m_title;
    QToolButton* m_viewButton = nullptr;
    QLabel* m_results;
    QWidget* m_searchBox;
    QLineEdit* m_search;
    QLabel* m_searchIcon = nullptr;
    QToolButton* m_next;
    QToolButton* m_previous;
    QToolButton* m_expandAll;
    QToolButton* m_collapseAll;
    QToolButton* m_format;
    QToolButton* m_copyButton;
    QWidget* m_tools;
    QWidget* m_searchTools;
    QWidget* m_buttons;
    QGridLayout* m_toolRows;
    QGridLayout* m_headerRows;
    int m_headerRowCount = 1;
    QStackedWidget* m_body;
    QListView* m_tree;
    QPlainTextEdit* m_text;
    JsonTreeModel* m_treeModel;
    JsonTreeDelegate* m_delegate;
    QVariantAnimation* m_scroll;
    bool m_settingText = false;
    // What the text view shows, as it was last handed to or taken from the model.
    QString m_shownText;
    std::optional<int> m_scrolledMatch;
    int m_scrolledMatchCount = 0;
};

} // namespace zelno
