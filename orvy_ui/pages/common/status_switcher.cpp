/*
 * Keeps the loading, error, empty and content widgets in one column and shows the one that matches
 * the body. The error card is built when first needed and replaced when its detail changes, while
 * the other widgets are put in place by the constructor and just shown or hidden.
 */
#include "pages/common/status_switcher.h"

#include "core/i18n.h"
#include "widgets/components/orvy_message.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/orvy_buttons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

StatusSwitcher::StatusSwitcher(QWidget *empty, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_empty(empty)
    , m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Left visible, unlike the empty state and the content, because m_body starts as Loading.
    m_loading = new QWidget(this);
    auto *centre = new QVBoxLayout(m_loading);
    centre->setContentsMargins(0, 40, 0, 40);
    m_spinner = new OrvySpinner(m_loading, 22, 2);
    m_spinner->setAccessibleName(T(QStringLiteral("common.loading")));
    centre->addWidget(m_spinner, 0, Qt::AlignCenter);
    layout->addWidget(m_loading);
    if (m_empty) {
        layout->addWidget(m_empty);
        m_empty->hide();
    }
    layout->addWidget(m_content);
    m_content->hide();
}

void StatusSwitcher::setBody(PageBody body, const QString &errorDetail)
{
    m_body = body;
    // Comes before the visibility calls, which then treat a new card like the other widgets.
    if (body == PageBody::Error)
        showError(errorDetail);
    m_loading->setVisible(body == PageBody::Loading);
    if (m_error)
        m_error->setVisible(body == PageBody::Error);
    if (m_empty)
        m_empty->setVisible(body == PageBody::Empty);
    m_content->setVisible(body == PageBody::Content);
}

void StatusSwitcher::showError(const QString &detail)
{
    // The card outlives a change to another body, so failing again with the same detail reuses it.
    // A symbol set in the meantime appears once a different detail forces a new card.
    if (m_error && detail == m_errorShown)
        return;
    if (m_error) {
        m_error->hide();
        m_error->deleteLater();
    }
    auto *retry = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("common.retry")));
    connect(retry, &QPushButton::clicked, this, &StatusSwitcher::retryRequested);
    OrvyMessage::Content content;
    content.title = T(QStringLiteral("common.error"));
    content.detail = detail;
    content.symbol = m_errorSymbol;
    content.color = &OrvyColors::danger;
    content.action = retry;
    m_error = new OrvyMessage(content, this);
    m_errorShown = detail;
    // Right after the spinner, where the body's first case sits.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, m_error);
}

} // namespace orvy
