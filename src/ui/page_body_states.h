#pragma once

#include <QStackedWidget>

class QLabel;

namespace zelno {

// A page body that shows a centred progress indicator while loading, a centred text for an error or an empty
// state, an error's icon over its headline and details, or its content.
class PageBodyStates final : public QStackedWidget {
    Q_OBJECT

public:
    // `name` prefixes the object names of the indicator ("<name>Loading") and the text ("<name>Message").
    PageBodyStates(const QString& name, QWidget* content, QWidget* parent = nullptr);

    void showLoading();
    void showMessage(const QString& text);
    // The error look: an error icon, `headline` and, under it, `details` (none when empty).
    void showError(const QString& headline, const QString& details);
    void showContent();
    QLabel* message() const { return m_message; }
    // The error look's parts ("<name>ErrorHeadline", "<name>ErrorDetails").
    QWidget* errorView() const { return m_error; }
    QLabel* errorHeadline() const { return m_errorHeadline; }
    QLabel* errorDetails() const { return m_errorDetails; }

private:
    QWidget* m_loading;
    QLabel* m_message;
    QWidget* m_error;
    QLabel* m_errorHeadline;
    QLabel* m_errorDetails;
    QWidget* m_content;
};

} // namespace zelno
