#pragma once

#include <QStackedWidget>

class QLabel;

namespace zelno {

// A page body that shows a centred progress indicator while loading, a centred text for an error or an empty
// state, or its content.
class PageBodyStates final : public QStackedWidget {
    Q_OBJECT

public:
    // `name` prefixes the object names of the indicator ("<name>Loading") and the text ("<name>Message").
    PageBodyStates(const QString& name, QWidget* content, QWidget* parent = nullptr);

    void showLoading();
    void showMessage(const QString& text);
    void showContent();
    QLabel* message() const { return m_message; }

private:
    QWidget* m_loading;
    QLabel* m_message;
    QWidget* m_content;
};

} // namespace zelno
