/*
 * Asks the backend over HTTP to start a download, then polls its job list until the job with the
 * returned id reports `isDone`.
 */
#include "finished_download.h"

#include "support/backend_process.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTest>

namespace orvy::OrvyTest {

namespace {

QJsonObject jobNow(BackendProcess &backend, const QString &jobId)
{
    for (const QJsonValue &job : backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
        if (job[QStringLiteral("id")].toString() == jobId)
            return job.toObject();
    }
    // A job that is not listed comes back as an empty object, whose `isDone` reads false, so the
    // wait goes on.
    return {};
}

} // namespace

QJsonObject finishedDownload(BackendProcess &backend, const QString &sourceId,
                             const QString &modelId)
{
    const HttpResult started = backend.post(QStringLiteral("/api/download"),
                                            QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                                          { QStringLiteral("modelId"), modelId } });
    const QString jobId = started.json[QStringLiteral("id")].toString();
    QJsonObject job;
    // The result is dropped because `job` holds the last poll either way.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            job = jobNow(backend, jobId);
            return job.value(QStringLiteral("isDone")).toBool();
        },
        60000);
    return job;
}

} // namespace orvy::OrvyTest
