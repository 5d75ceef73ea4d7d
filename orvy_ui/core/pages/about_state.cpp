#include "core/pages/about_state.h"

#include "core/i18n.h"

namespace orvy {

AboutState::AboutState(ShellController *controller, AboutCredits credits, QObject *parent)
    : PageState(controller, parent)
    , m_credits(std::move(credits))
{
}

AboutState::~AboutState() = default;

PageBody AboutState::body() const
{
    if (loading())
        return PageBody::Loading;
    if (m_loadError || !m_info)
        return PageBody::Error;
    return PageBody::Content;
}

void AboutState::open()
{
    load();
}

QCoro::Task<> AboutState::load()
{
    const ReadTracker::Ticket ticket = m_loads.begin();
    m_loadError.reset();
    Q_EMIT changed();

    // Only the newest load's outcome is shown, and only its end stops the
    // spinner.
    auto failed = [this, ticket](const QString &failure) {
        if (m_loads.end(ticket)) {
            m_loadError = failure;
            Q_EMIT changed();
        }
    };
    auto aboutWait = run(api().about(), failed);
    auto info = co_await aboutWait;
    if (!info || !m_loads.end(ticket))
        co_return;
    m_info = std::move(*info);
    m_loadError.reset();
    Q_EMIT changed();
}

QCoro::Task<> AboutState::openRepository()
{
    if (!m_info || m_info->repository.isEmpty())
        co_return;
    // The backend opens the link in the user's browser; whatever it answers,
    // the page has nothing to say about it.
    auto openUrlWait = run(api().openUrl(m_info->repository));
    co_await openUrlWait;
}

QCoro::Task<> AboutState::redownloadLauncher()
{
    if (m_redownloading)
        co_return;
    // The previous outcome goes at once, so a user sees that a new attempt runs.
    m_redownloading = true;
    m_redownloadMessage.reset();
    m_redownloadOk.reset();
    Q_EMIT changed();

    auto redownloadLauncherWait = run(api().redownloadLauncher(), [this](const QString &failure) {
        showRedownload(false, failure);
    });
    auto reply = co_await redownloadLauncherWait;
    if (!reply)
        co_return;
    if (reply->ok()) {
        // The sha256 check is the backend's; "Ready" and "UpToDate" are its
        // only words for a package that passed it.
        showRedownload(true, T(QStringLiteral("about.redownloadOk"), { reply->version }));
    } else {
        showRedownload(false,
                       reply->message.isEmpty() ? T(QStringLiteral("about.redownloadFail"))
                                                : reply->message);
    }
}

void AboutState::showRedownload(bool ok, std::optional<QString> message)
{
    m_redownloading = false;
    m_redownloadOk = ok;
    m_redownloadMessage = std::move(message);
    Q_EMIT changed();
}

} // namespace orvy
