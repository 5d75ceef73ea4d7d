/*
 * Reads the sharing setting, sends changes to it and derives the card's texts from the stored
 * record. load() and change() both hand a successful answer to adopt(), which replaces the record
 * and the switch position together. m_reads is shared between them, so a slow read cannot
 * overwrite a newer answer.
 */
#include "core/pages/share_state.h"

#include "core/i18n.h"

namespace orvy {

ShareState::ShareState(ShellController *controller, QObject *parent)
    : PageState(controller, parent)
{
}

PageBody ShareState::body() const
{
    // A record already held wins over a running or failed reload, so neither replaces the content.
    if (m_share)
        return PageBody::Content;
    if (m_reads.loading())
        return PageBody::Loading;
    return PageBody::Error;
}

QStringList ShareState::addresses() const
{
    if (!m_share || !m_share->enabled || !m_share->listening)
        return {};
    return m_share->urls;
}

QString ShareState::statusText() const
{
    if (!m_share || !m_share->enabled)
        return T(QStringLiteral("share.off"));
    if (!m_share->listening)
        return T(QStringLiteral("share.failed"), { m_share->error.value_or(QString()) });
    if (m_share->announcedAs.isEmpty())
        return T(QStringLiteral("share.notAnnounced"));
    return T(QStringLiteral("share.announced"), { m_share->announcedAs });
}

bool ShareState::statusIsFailure() const
{
    return m_share && m_share->enabled && !m_share->listening;
}

void ShareState::open()
{
    load();
}

QCoro::Task<> ShareState::load()
{
    const ReadTracker::Ticket ticket = m_reads.begin();
    Q_EMIT changed();
    auto reading = run(api().share(), [this, ticket](const QString &failure) {
        // An overtaken read must not show its failure either. On success this callback does not
        // end the ticket; the check after the await does.
        if (!m_reads.end(ticket))
            return;
        m_error = failure;
        Q_EMIT changed();
    });
    auto share = co_await reading;
    if (!share || !m_reads.end(ticket))
        co_return;
    m_error.reset();
    adopt(std::move(*share));
}

QCoro::Task<> ShareState::setEnabled(bool on)
{
    m_shownEnabled = on;
    SharePatch patch;
    patch.enabled = on;
    auto changing = change(patch);
    co_await changing;
}

QCoro::Task<> ShareState::rename(QString name)
{
    name = name.trimmed();
    // The comparison needs a stored record, so before the first successful read nothing is sent.
    if (name.isEmpty() || !m_share || name == m_share->name)
        co_return;
    SharePatch patch;
    patch.name = name;
    auto changing = change(patch);
    co_await changing;
}

QCoro::Task<> ShareState::change(SharePatch patch)
{
    m_busy = true;
    setNotice(std::nullopt);
    auto changing = run(api().changeShare(patch), [this](const QString &failure) {
        // Nothing was changed: the controls show what is stored again.
        m_busy = false;
        if (m_share)
            m_shownEnabled = m_share->enabled;
        setFailureNotice(failure);
    });
    auto share = co_await changing;
    if (!share)
        co_return;
    m_busy = false;
    // A change answers the setting as it now stands: newer than any read.
    m_reads.begin();
    // Ending the fresh ticket clears loading too. A read still under way as ticket 1 then finds 2
    // the newest, and its older answer is dropped.
    m_reads.end(m_reads.newest());
    adopt(std::move(*share));
}

void ShareState::adopt(ShareInfo share)
{
    m_shownEnabled = share.enabled;
    m_share = std::move(share);
    Q_EMIT changed();
}

} // namespace orvy
