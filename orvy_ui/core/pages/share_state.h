#pragma once

#include "core/api/share_records.h"
#include "core/pages/page_body.h"
#include "core/pages/page_state.h"
#include "core/pages/read_tracker.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The sharing card of the settings page: whether this launcher serves its
// installed models to the other computers of the room, under which room name,
// and the addresses to type on another computer. The switch follows the hand
// at once; a change the backend did not take (a port in use, a teacher's
// lock) shows its failure as the notice and puts the switch back.
class ShareState : public PageState
{
    Q_OBJECT
public:
    // The controller outlives the state.
    explicit ShareState(ShellController *controller, QObject *parent = nullptr);

    // A spinner until the first read, its failure, or the card's content.
    PageBody body() const;
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<ShareInfo> &share() const { return m_share; }
    bool shownEnabled() const { return m_shownEnabled; }
    // A change is on its way: the controls wait for it.
    bool busy() const { return m_busy; }

    // The addresses another computer can type, while the models are served.
    QStringList addresses() const;
    // One line under the switch: served and announced, served without being
    // announced, not served, or why sharing is on but nothing is served.
    QString statusText() const;
    // Whether the status line tells of a failure.
    bool statusIsFailure() const;

    // The page has opened: read the setting (not waited for).
    void open();
    QCoro::Task<> load();
    QCoro::Task<> setEnabled(bool on);
    // Saves a new room name; an unchanged or empty one is not sent.
    QCoro::Task<> rename(QString name);

private:
    QCoro::Task<> change(SharePatch patch);
    void adopt(ShareInfo share);

    std::optional<ShareInfo> m_share;
    std::optional<QString> m_error;
    ReadTracker m_reads;
    bool m_shownEnabled = false;
    bool m_busy = false;
};

} // namespace orvy
