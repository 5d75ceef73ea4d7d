/*
 * Keeps the list of sources found nearby up to date and adds sources, picked or typed, through the
 * backend. Each refresh() cancels the pending timer and takes a ticket; when its outcome arrives
 * and the ticket still counts, scheduleRefresh() arms the timer for the next read. Both ways of
 * adding meet in addSource(), which holds m_adding while the request runs and reports the new id
 * through sourceAdded().
 */
#include "core/pages/nearby_state.h"

#include <QUrl>

namespace orvy {

namespace {

QUrl comparable(const QString &text)
{
    // QUrl lowers the scheme and the host itself; the root's own slash is
    // one QUrl keeps, so every trailing slash goes here.
    QUrl url(text.trimmed());
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path);
    return url.adjusted(QUrl::NormalizePathSegments);
}

} // namespace

NearbyState::NearbyState(ShellController *controller, std::unique_ptr<OneShotTimer> refreshTimer,
                         QObject *parent)
    : PageState(controller, parent)
    , m_timer(refreshTimer ? std::move(refreshTimer) : std::make_unique<QtOneShotTimer>())
{
}

NearbyState::~NearbyState()
{
    m_timer->cancel();
}

bool NearbyState::isAdded(const QString &url, const QList<SourceInfo> &sources)
{
    const QUrl wanted = comparable(url);
    for (const SourceInfo &source : sources) {
        if (comparable(source.url) == wanted)
            return true;
    }
    return false;
}

QString NearbyState::addressUrl(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || text.contains(QStringLiteral("://")))
        return text;
    return QStringLiteral("http://") + text;
}

void NearbyState::open()
{
    refresh();
}

void NearbyState::setVisible(bool visible)
{
    // m_visible starts true, so a first setVisible(true) reads nothing; open() does that read.
    const bool shownAgain = visible && !m_visible;
    m_visible = visible;
    if (!visible)
        m_timer->cancel();
    else if (shownAgain)
        refresh();
}

QCoro::Task<> NearbyState::refresh()
{
    m_timer->cancel();
    const ReadTracker::Ticket ticket = m_reads.begin();
    Q_EMIT changed();
    // An outdated failure must change neither the error nor the timer, so the ticket is checked
    // first. An accepted one leaves m_nearby alone, and the last list stays available beside the
    // error.
    auto reading = run(api().nearbySources(), [this, ticket](const QString &failure) {
        if (!m_reads.end(ticket))
            return;
        m_error = failure;
        scheduleRefresh();
        Q_EMIT changed();
    });
    auto nearby = co_await reading;
    // A failed read has already ended its ticket in the handler, so the empty outcome is tested
    // first.
    if (!nearby || !m_reads.end(ticket))
        co_return;
    m_error.reset();
    m_nearby = std::move(*nearby);
    scheduleRefresh();
    Q_EMIT changed();
}

void NearbyState::scheduleRefresh()
{
    // Nothing new can turn up while nobody looks, nor where nothing is browsed.
    if (!m_visible || (m_nearby && !m_nearby->available))
        return;
    // The timer belongs to this object and dies with it, so `this` is safe.
    m_timer->start(kRefresh, [this] { refresh(); });
}

QCoro::Task<> NearbyState::add(NearbySourceInfo source)
{
    auto adding = addSource({ source.name, source.url });
    co_await adding;
}

QCoro::Task<> NearbyState::addAddress(QString typed)
{
    const QString url = addressUrl(typed);
    if (url.isEmpty())
        co_return;
    const QUrl parsed(url);
    const QString name = parsed.host().isEmpty() ? url : parsed.authority();
    auto adding = addSource({ name, url });
    co_await adding;
}

QCoro::Task<> NearbyState::addSource(NewSource source)
{
    // Set before setNotice(), whose changed() then shows the add as running too.
    m_adding = true;
    setNotice(std::nullopt);
    auto adding = run(api().addSource(source), [this](const QString &failure) {
        m_adding = false;
        setFailureNotice(failure);
    });
    auto added = co_await adding;
    if (!added)
        co_return;
    m_adding = false;
    Q_EMIT changed();
    Q_EMIT sourceAdded(added->id);
}

} // namespace orvy
