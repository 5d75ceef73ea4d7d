#pragma once

#include "share/model_view.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace orvy::backend {

// The installed models seen as a read-only model source: "/index.json" lists
// them, "/model/<id>/<id>.json" is a manifest and "/model/<id>/<path>" one of
// the files it lists. Nothing else is reachable.
//
// A client that has read a manifest is served that version's files until it
// reads the manifest again (or stays away for the pin lifetime), even when the
// model is re-installed meanwhile: each client, by address, is pinned to the
// ModelView its manifest came from. Clients reading the same version share one
// view, so forty of them hold one set of descriptors.
//
// Called from the share server's threads at once; everything inside is locked.
class ShareTree
{
public:
    // What a request path names.
    struct Target
    {
        enum class Kind { Index, Manifest, File };
        Kind kind = Kind::Index;
        QString modelId;
        QString path; // inside the model folder, for File
    };
    enum class PathVerdict { Valid, Malformed, Outside };
    // rawPath: the request's path as sent, percent escapes included, without
    // the query. Malformed: "..", ".", empty segments, encoded slashes or
    // backslashes, NUL, in any spelling. Outside: well formed but not in the tree.
    static PathVerdict parse(const QByteArray &rawPath, Target *target);

    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body; // when descriptor < 0
        int descriptor = -1; // a file for the caller to send and close
        qint64 size = 0;
    };

    explicit ShareTree(QString modelRoot,
                       std::chrono::seconds pinLifetime = std::chrono::minutes(10));

    // The answer to a GET (or a HEAD, which pins nothing) from `client`.
    Reply answer(const QByteArray &rawPath, const QString &client, bool isHead);

    // Views of models in use right now (pinned by a client), for tests.
    size_t pinnedViews() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Pin
    {
        std::shared_ptr<const ModelView> view;
        Clock::time_point lastUse;
    };
    Reply index() const;
    Reply manifest(const QString &id, const QString &client, bool isHead);
    Reply file(const QString &id, const QString &path, const QString &client);
    std::shared_ptr<const ModelView> currentView(const QString &id, QString *problem);
    void dropExpiredPins(Clock::time_point now);
    static Reply failure(int status, const QString &message);

    const QString m_modelRoot;
    const std::chrono::seconds m_pinLifetime;
    mutable std::mutex m_lock;
    // The latest view of each model, kept while it is in use.
    std::map<QString, Pin> m_current;
    std::map<std::pair<QString, QString>, Pin> m_pins; // (client, model id)
};

} // namespace orvy::backend
