#include "courseware_server/courseware_session.h"

#include "courseware_server/courseware_server.h"

#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

namespace orvy {

struct CoursewareSession::Started
{
    QString rootDir;
    std::shared_ptr<CoursewareServer> server;
    QString error;
};

namespace {

// Runs `work` on the shared pool and hands back a future to co_await.
template<typename Work> auto runOnWorker(Work work) -> QFuture<decltype(work())>
{
    using Result = decltype(work());
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

CoursewareSession::CoursewareSession(QObject *parent, QString resourceRoot)
    : QObject(parent)
    , m_resourceRoot(std::move(resourceRoot))
{
}

CoursewareSession::~CoursewareSession()
{
    stopInBackground(std::move(m_server), m_rootDir);
}

void CoursewareSession::start()
{
    if (m_started)
        return;
    m_started = true;
    startInBackground(QPointer<CoursewareSession>(this), m_resourceRoot);
}

QUrl CoursewareSession::startUrl() const
{
    return m_port ? QUrl(origin() + QStringLiteral("/index.html")) : QUrl();
}

QString CoursewareSession::origin() const
{
    return m_port ? QStringLiteral("http://127.0.0.1:%1").arg(*m_port) : QString();
}

CoursewareSession::Started CoursewareSession::startOnWorker(const QString &resourceRoot)
{
    Started started;
    try {
        started.rootDir = CoursewareAssets::extractAssets(resourceRoot);
        auto server = std::make_shared<CoursewareServer>(started.rootDir);
        server->listen();
        started.server = std::move(server);
    } catch (const CoursewareError &failure) {
        started.error = failure.text();
    } catch (const std::exception &failure) {
        started.error = QString::fromUtf8(failure.what());
    }
    return started;
}

QCoro::Task<> CoursewareSession::startInBackground(QPointer<CoursewareSession> self,
                                                   QString resourceRoot)
{
    // The future is made in a statement of its own: g++ 12 destroys the
    // captures of a lambda temporary inside a co_await expression twice.
    QFuture<Started> future = runOnWorker([resourceRoot] { return startOnWorker(resourceRoot); });
    Started started = co_await future;
    if (!self) {
        // The page closed while the copy was being made: nobody will ever
        // show this server, so it goes the way a closing page's would.
        stopInBackground(std::move(started.server), started.rootDir);
        co_return;
    }
    self->m_rootDir = started.rootDir;
    if (started.server) {
        self->m_server = std::move(started.server);
        self->m_port = self->m_server->port();
    } else {
        self->m_error = started.error;
    }
    Q_EMIT self->changed();
}

void CoursewareSession::stopInBackground(std::shared_ptr<CoursewareServer> server, QString rootDir)
{
    if (!server && rootDir.isEmpty())
        return;
    QThreadPool::globalInstance()->start([server = std::move(server), rootDir]() {
        if (server)
            server->stop();
        if (!rootDir.isEmpty())
            QDir(rootDir).removeRecursively();
    });
}

} // namespace orvy
