#pragma once

#include "ui/text_binding.h"

#include <QWidget>

class QLabel;

namespace zelno {

class AppBarButton;

// A page with its app bar (a back arrow on a sub-page, the title) and an empty body: the frame every page builds on,
// and the whole page of the routes whose features come later. Re-reads its title when the language changes.
class TitlePage : public QWidget {
    Q_OBJECT

public:
    // `titleKey` is the dotted catalogue key of the title; `canGoBack` shows the back arrow.
    TitlePage(ProviderContainer& container, QString titleKey, bool canGoBack, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    // Puts `action` at the end of the app bar.
    void addAppBarAction(QWidget* action);

signals:
    void backRequested();

protected:
    // Sets every text of the page; called after each language change and once when the page is first polished (a
    // subclass's override cannot be reached from this constructor).
    virtual void retranslate(const Translations& t);
    bool event(QEvent* event) override;

private:
    QString m_titleKey;
    QWidget* m_appBar;
    QLabel* m_title;
    AppBarButton* m_back = nullptr;
    QWidget* m_body;
    TextBinding m_translations;
};

} // namespace zelno
