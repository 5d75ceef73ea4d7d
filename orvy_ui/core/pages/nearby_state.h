#pragma once

#include "core/api/share_records.h"
#include "core/one_shot_timer.h"
#include "core/pages/page_state.h"
#include "core/pages/read_tracker.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The download page's "On this network" part: the launchers of the room that
// share their models, each to be added as a source with one press, and a
// field for an address typed by hand (what works where nothing can be found).
//
// The list is read when the page opens, when it is shown again, on Refresh,
// and otherwise only every kRefresh while the page is on show: the backend
// keeps browsing by itself, so an occasional read is enough to see a
// computer that joined. Only the newest read is shown (ReadTracker).
class NearbyState : public PageState
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefresh { 20000 };

    // The controller outlives the state; `refreshTimer` is a real timer unless
    // a test hands in its own.
    explicit NearbyState(ShellController *controller,
                         std::unique_ptr<OneShotTimer> refreshTimer = {},
                         QObject *parent = nullptr);
    ~NearbyState() override;

    const std::optional<NearbyInfo> &nearby() const { return m_nearby; }
    bool loading() const { return m_reads.loading(); }
    const std::optional<QString> &error() const { return m_error; }
    // An add is on its way; its buttons wait for it.
    bool adding() const { return m_adding; }
    bool refreshPending() const { return m_timer->isActive(); }

    // Whether `sources` already holds a source at `url` (a trailing slash or
    // the case of the scheme and host makes no difference).
    static bool isAdded(const QString &url, const QList<SourceInfo> &sources);
    // What a typed address becomes: trimmed, http:// put before it when it
    // names no scheme. Empty when nothing was typed.
    static QString addressUrl(const QString &typed);

    void open();
    // Whether the page is on show: a hidden page reads nothing, and reads at
    // once when it is shown again.
    void setVisible(bool visible);
    QCoro::Task<> refresh();
    QCoro::Task<> add(NearbySourceInfo source);
    // Adds the source at a typed address, named after its host.
    QCoro::Task<> addAddress(QString typed);

Q_SIGNALS:
    // A source was added, with the id the backend gave it.
    void sourceAdded(const QString &id);

private:
    QCoro::Task<> addSource(NewSource source);
    void scheduleRefresh();

    std::unique_ptr<OneShotTimer> m_timer;
    std::optional<NearbyInfo> m_nearby;
    std::optional<QString> m_error;
    ReadTracker m_reads;
    bool m_visible = true;
    bool m_adding = false;
};

} // namespace orvy
