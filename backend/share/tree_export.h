#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>

namespace orvy::backend {

// One installed model being written into a folder as part of a model source
// tree (a USB stick that another launcher adds as a file:// source).
struct ExportJob
{
    enum class State { Queued, Exporting, Completed, Failed, Canceled };

    QString id;
    QString modelId;
    QString name;
    QString version;
    QString folder;
    State state = State::Queued;
    QString error;
    // Written by the worker thread while it copies, read by the jobs list.
    std::atomic<qint64> bytesDone { 0 };
    std::atomic<qint64> bytesTotal { 0 };
    std::atomic<bool> canceled { false };

    bool isActive() const { return state == State::Queued || state == State::Exporting; }
    QJsonObject toJson(const QString &language) const;
};

// The queue of exports, one model at a time (a stick is written fastest in
// one stream). Each model is copied from a consistent view of its installed
// version into a hidden folder beside its place, every file checked against
// its sha256 on the way and flushed to the device; the finished folder then
// takes its place in one rename and index.json is rewritten to list it, so the
// tree on the stick is valid after every model, even if the stick is pulled.
class TreeExport : public QObject
{
    Q_OBJECT
public:
    explicit TreeExport(QString modelRoot, QObject *parent = nullptr);
    ~TreeExport() override;

    std::shared_ptr<ExportJob> start(const QString &modelId, const QString &name,
                                     const QString &version, const QString &folder);
    std::shared_ptr<ExportJob> job(const QString &id) const;
    QList<std::shared_ptr<ExportJob>> jobs() const;
    void cancel(const std::shared_ptr<ExportJob> &job);
    void retry(const std::shared_ptr<ExportJob> &job);
    void remove(const std::shared_ptr<ExportJob> &job);
    int clearFinished();
    // Cancels everything and waits for the copy under way to stop.
    void stop();

    // The copy itself, on a worker thread: empty on success, else why not.
    static QString exportModel(const QString &modelRoot, ExportJob &job);

private:
    void pump();

    QString m_modelRoot;
    std::map<QString, std::shared_ptr<ExportJob>> m_jobs;
    QList<QString> m_order;
    std::shared_ptr<ExportJob> m_running;
    QFuture<QString> m_future;
    bool m_stopped = false;
};

} // namespace orvy::backend
