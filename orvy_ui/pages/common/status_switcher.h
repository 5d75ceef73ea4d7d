#pragma once

#include "core/pages/page_body.h"

#include <QString>
#include <QWidget>

namespace orvy {

class OrvyMessage;
class OrvySpinner;

// The body of a page that loads something: a small centred spinner while it
// loads, the error card (the failure's text and a retry button) when the load
// failed, the page's own empty state, or its content. Only the one shown takes
// room, so a tall content does not stretch the spinner or the error.
//
//   auto *body = new StatusSwitcher(emptyState, grid, this);
//   connect(body, &StatusSwitcher::retryRequested, this, [this] { m_state->load(); });
//   body->setBody(m_state->body(), m_state->error().value_or(QString()));
//
// A page that is never empty (its content draws any loaded record) passes no
// empty state; it then shows nothing in that case.
class StatusSwitcher : public QWidget
{
    Q_OBJECT
public:
    StatusSwitcher(QWidget *empty, QWidget *content, QWidget *parent = nullptr);

    // The symbol of the error card; a cloud with a stroke unless told.
    void setErrorSymbol(const QString &symbol) { m_errorSymbol = symbol; }
    void setBody(PageBody body, const QString &errorDetail = {});

    PageBody showing() const { return m_body; }
    OrvySpinner *spinner() const { return m_spinner; }
    OrvyMessage *errorCard() const { return m_error; }
    QWidget *emptyState() const { return m_empty; }
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void retryRequested();

private:
    void showError(const QString &detail);

    PageBody m_body = PageBody::Loading;
    QString m_errorSymbol = QStringLiteral("cloud_off");
    QWidget *m_loading;
    OrvySpinner *m_spinner;
    OrvyMessage *m_error = nullptr;
    QString m_errorShown;
    QWidget *m_empty;
    QWidget *m_content;
};

} // namespace orvy
