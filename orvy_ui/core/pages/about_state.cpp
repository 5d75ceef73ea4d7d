#include "core/pages/about_state.h"

#include "core/i18n.h"
#include "core/pages/request_attempt.h"

#include <QPointer>

namespace orvy {

AboutState::AboutState(ShellController *controller, AboutCredits credits, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_credits(std::move(credits))
{
}

AboutState::~AboutState() = default;

PageBody AboutState::body() const
{
    if (m_loading)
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
    QPointer<AboutState> self(this);
    ++m_runningLoads;
    m_loading = true;
    m_loadError.reset();
    Q_EMIT changed();

    auto request = attemptRequest(m_controller->api().about());
    RequestAttempt<AboutInfo> outcome = co_await request;
    if (!self)
        co_return;
    // Each load applies its own outcome as it ends, so the one that ends last
    // decides; the spinner stays while any still runs.
    --m_runningLoads;
    m_loading = m_runningLoads > 0;
    if (outcome.value) {
        m_info = std::move(outcome.value);
        m_loadError.reset();
    } else {
        m_loadError = outcome.failure;
    }
    Q_EMIT changed();
}

QCoro::Task<> AboutState::openRepository()
{
    if (!m_info || m_info->repository.isEmpty())
        co_return;
    // The backend opens the link in the user's browser; whatever it answers,
    // the page has nothing to say about it, so nothing here touches the state
    // after the wait.
    try {
        auto request = m_controller->api().openUrl(m_info->repository);
        co_await request;
    } catch (...) {
    }
}

QCoro::Task<> AboutState::redownloadLauncher()
{
    if (m_redownloading)
        co_return;
    QPointer<AboutState> self(this);
    // The previous outcome goes at once, so a user sees that a new attempt runs.
    m_redownloading = true;
    m_redownloadMessage.reset();
    m_redownloadOk.reset();
    Q_EMIT changed();

    auto request = attemptRequest(m_controller->api().redownloadLauncher());
    const RequestAttempt<LauncherRedownloadInfo> outcome = co_await request;
    if (!self)
        co_return;
    m_redownloading = false;
    const std::optional<LauncherRedownloadInfo> &reply = outcome.value;
    if (!reply) {
        m_redownloadOk = false;
        m_redownloadMessage = outcome.failure;
    } else if (reply->ok()) {
        // The sha256 check is the backend's; "Ready" and "UpToDate" are its
        // only words for a package that passed it.
        m_redownloadOk = true;
        m_redownloadMessage = T(QStringLiteral("about.redownloadOk"), { reply->version });
    } else {
        m_redownloadOk = false;
        m_redownloadMessage
            = reply->message.isEmpty() ? T(QStringLiteral("about.redownloadFail")) : reply->message;
    }
    Q_EMIT changed();
}

} // namespace orvy
