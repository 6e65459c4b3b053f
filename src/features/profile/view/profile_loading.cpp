/*
 * Shows that a profile is being loaded, with a headline, a moving bar and a cancel button that
 * only emits cancelRequested and leaves the stopping to the receiver.
 */
#include "features/profile/view/profile_loading.h"

#include "core/localization/translations.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

ProfileLoading::ProfileLoading(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_cancel(new QPushButton(this)) {
    m_text->setProperty("role", QStringLiteral("headline"));
    auto* bar = new QProgressBar(this);
    // An empty range, 0 to 0, makes QProgressBar show a busy animation instead of a share done.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    m_cancel->setObjectName(QStringLiteral("cancelAddButton"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(m_text);
    column->addWidget(bar);
    column->addWidget(m_cancel, 0, Qt::AlignRight);
    column->addStretch(1);
    connect(m_cancel, &QPushButton::clicked, this, &ProfileLoading::cancelRequested);
}

// The constructor sets no texts, so headline and button stay blank until the first call.
void ProfileLoading::retranslate(const Translations& t) {
    m_text->setText(t.pages.profileDetails.form.loading());
    m_cancel->setText(t.common.cancel());
}

} // namespace zelno

#include "moc_profile_loading.cpp"
