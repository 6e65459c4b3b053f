#pragma once

#include <QAbstractButton>
#include <QUrl>

class QLabel;

namespace zelno {

// The card over the bottom of the home page that invites businesses to write to the service's business contact.
// Its texts are fixed, not from the catalogue; a tap opens the contact's messenger link (clicked()).
class BusinessBanner final : public QAbstractButton {
    Q_OBJECT

public:
    explicit BusinessBanner(QWidget* parent = nullptr);

    static const QString contactHandle;
    static const QUrl contactLink;

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The chevron points along the reading direction.
    void showArrow();

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_question;
    QLabel* m_contact;
    QLabel* m_arrow;
};

} // namespace zelno
