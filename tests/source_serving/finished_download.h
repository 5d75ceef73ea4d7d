#pragma once

#include <QJsonObject>
#include <QString>

namespace orvy {
class BackendProcess;
}

namespace orvy::OrvyTest {

// Starts the download of `modelId` from `sourceId` and waits until the job has
// ended, however it ended (a minute at most): the job as it ended, or as it
// stood when the wait ran out. The caller checks the job it gets back, which
// says more than a timeout.
QJsonObject finishedDownload(BackendProcess &backend, const QString &sourceId,
                             const QString &modelId);

} // namespace orvy::OrvyTest
