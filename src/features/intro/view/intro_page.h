#pragma once

#include "state/providers.h"

#include <QWidget>
#include <memory>

class QLabel;
class QScrollArea;

namespace zelno {

class AppLogoView;
class LinkedText;
class StartButton;
class Translations;

// The first screen of a fresh installation: language and region, the terms, and the start button that ends the
// intro. Its first showing in the app's life also chooses region and language automatically.
class IntroPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxContentWidth = 620;

    explicit IntroPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void layoutToWidth();
    void openTerms();
    void start();

    ProviderContainer& m_container;
    QScrollArea* m_scroll;
    QWidget* m_column;
    AppLogoView* m_logo;
    QLabel* m_banner;
    LinkedText* m_terms;
    QLabel* m_info;
    StartButton* m_start;
    QString m_bannerText;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
};

} // namespace zelno
