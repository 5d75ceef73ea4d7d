#pragma once

#include "courseware_server/courseware_assets.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

class CoursewareServer;

// What a courseware page owns besides its widgets: the temporary copy of the
// carried course, the loopback server that serves it, and why it failed.
// Starting copies and binds on a worker thread so the window never waits on
// the disk; the result is applied back on the owner's thread.
class CoursewareSession : public QObject
{
    Q_OBJECT
public:
    explicit CoursewareSession(QObject *parent = nullptr,
                               QString resourceRoot
                               = QString::fromLatin1(CoursewareAssets::kResourceRoot));
    // Starts the stop and does not wait: the server stops listening, lets the
    // answers under way finish, then the copy is deleted.
    ~CoursewareSession() override;

    // Makes the copy and starts the server, once; changed() tells the outcome.
    void start();

    QString rootDir() const { return m_rootDir; }
    std::optional<quint16> port() const { return m_port; }
    std::optional<QString> error() const { return m_error; }
    // "http://127.0.0.1:<port>/index.html", or empty before the server runs.
    QUrl startUrl() const;
    // The origin the web view may talk to, or empty before the server runs.
    QString origin() const;

Q_SIGNALS:
    void changed();

private:
    struct Started;
    static QCoro::Task<> startInBackground(QPointer<CoursewareSession> self, QString resourceRoot);
    static Started startOnWorker(const QString &resourceRoot);
    static void stopInBackground(std::shared_ptr<CoursewareServer> server, QString rootDir);

    QString m_resourceRoot;
    bool m_started = false;
    QString m_rootDir;
    std::shared_ptr<CoursewareServer> m_server;
    std::optional<quint16> m_port;
    std::optional<QString> m_error;
};

} // namespace orvy
