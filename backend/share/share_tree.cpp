/*
 * Turns request paths into replies from the installed models. answer() has parse() sort the path,
 * then hands it to index(), manifest() or file(). The last two share two maps under m_lock:
 * m_current holds the latest view of a model, m_pins the view a client got its manifest from, and
 * both let go of entries unused for longer than the pin lifetime. A client should read the
 * manifest before the files, because only a manifest GET makes a pin.
 */
#include "share/share_tree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace orvy::backend {

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

} // namespace

ShareTree::ShareTree(QString modelRoot, std::chrono::seconds pinLifetime)
    : m_modelRoot(std::move(modelRoot))
    , m_pinLifetime(pinLifetime)
{
}

// Fills target step by step, so it counts only when the verdict is Valid. If abc is a valid id,
// "/model/abc/data/x.bin" gives model id abc and path data/x.bin, "/model/abc/abc.json" is the
// manifest, and "/model/abc" is Outside because it has only two segments.
ShareTree::PathVerdict ShareTree::parse(const QByteArray &rawPath, Target *target)
{
    if (!rawPath.startsWith('/'))
        return PathVerdict::Malformed;
    // An escaped slash, backslash or NUL could only be meant to slip past the
    // split into segments below.
    const QByteArray lower = rawPath.toLower();
    for (const char *hidden : { "%2f", "%5c", "%00" }) {
        if (lower.contains(hidden))
            return PathVerdict::Malformed;
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(rawPath);
    if (decoded.contains('\\') || decoded.contains('\0'))
        return PathVerdict::Malformed;
    // Without this check the root would split into one empty segment and be answered with 400
    // rather than 404.
    if (decoded == "/")
        return PathVerdict::Outside;
    const QStringList segments = QString::fromUtf8(decoded).mid(1).split(u'/');
    for (const QString &segment : segments) {
        // A trailing or doubled slash gives an empty segment and is refused here too.
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return PathVerdict::Malformed;
    }
    if (segments.size() == 1 && segments.first() == u"index.json") {
        target->kind = Target::Kind::Index;
        return PathVerdict::Valid;
    }
    if (segments.size() < 3 || segments.at(0) != u"model" || !isValidModelId(segments.at(1)))
        return PathVerdict::Outside;
    target->modelId = segments.at(1);
    target->path = segments.mid(2).join(u'/');
    target->kind = target->path == target->modelId + QStringLiteral(".json")
        ? Target::Kind::Manifest
        : Target::Kind::File;
    if (target->kind == Target::Kind::File && !isSafeRelativePath(target->path))
        return PathVerdict::Malformed;
    return PathVerdict::Valid;
}

ShareTree::Reply ShareTree::answer(const QByteArray &rawPath, const QString &client, bool isHead)
{
    Target target;
    switch (parse(rawPath, &target)) {
    case PathVerdict::Malformed:
        return failure(400, QStringLiteral("This path is not allowed"));
    case PathVerdict::Outside:
        return failure(404, QStringLiteral("Not part of this model source"));
    case PathVerdict::Valid:
        break;
    }
    switch (target.kind) {
    case Target::Kind::Index:
        return index();
    case Target::Kind::Manifest:
        return manifest(target.modelId, client, isHead);
    case Target::Kind::File:
        return file(target.modelId, target.path, client);
    }
    return failure(404, QString());
}

// Reads the disk on each call and uses neither map, so it takes no lock.
ShareTree::Reply ShareTree::index() const
{
    // Every model that could be downloaded from here: a manifest that lists its
    // files with sizes and sha256, under its own id.
    QJsonArray ids;
    const QStringList folders
        = QDir(m_modelRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &id : folders) {
        if (!isValidModelId(id))
            continue;
        QFile file(m_modelRoot + u'/' + id + u'/' + id + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto manifest
            = Manifest::parse(file.readAll(), Manifest::Strictness::Remote, nullptr);
        // A folder copied to another name still carries the old id in its manifest and is left
        // out.
        if (manifest && manifest->id == id)
            ids.append(id);
    }
    Reply reply;
    reply.contentType = kJson;
    reply.body = QJsonDocument(QJsonObject { { QStringLiteral("models"), ids } })
                     .toJson(QJsonDocument::Compact);
    return reply;
}

ShareTree::Reply ShareTree::manifest(const QString &id, const QString &client, bool isHead)
{
    // Held over the whole lookup, because currentView() and dropExpiredPins() change the maps
    // without locking themselves.
    const std::lock_guard lock(m_lock);
    dropExpiredPins(Clock::now());
    QString problem;
    const auto view = currentView(id, &problem);
    if (!view)
        return failure(404, problem);
    // A HEAD only asks whether the manifest changed; the files that follow a
    // GET are the ones this client will be served.
    if (!isHead)
        m_pins[{ client, id }] = Pin { view, Clock::now() };
    Reply reply;
    reply.contentType = kJson;
    reply.body = view->manifestBytes();
    return reply;
}

ShareTree::Reply ShareTree::file(const QString &id, const QString &path, const QString &client)
{
    const std::lock_guard lock(m_lock);
    const Clock::time_point now = Clock::now();
    dropExpiredPins(now);
    std::shared_ptr<const ModelView> view;
    if (auto pin = m_pins.find({ client, id }); pin != m_pins.end()) {
        // Each file request renews the pin: with a lifetime of 10 minutes, one at minute 9 keeps
        // it until minute 19. Without a pin the latest view answers, and no pin is made.
        pin->second.lastUse = now;
        view = pin->second.view;
    } else {
        QString problem;
        view = currentView(id, &problem);
        if (!view)
            return failure(404, problem);
    }
    const ModelView::File *listed = view->file(path);
    if (!listed)
        return failure(404, QStringLiteral("%1 lists no file %2").arg(id, path));
    const int descriptor = ModelView::reopen(*listed);
    if (descriptor < 0)
        return failure(500, QStringLiteral("%1/%2 cannot be opened").arg(id, path));
    Reply reply;
    reply.contentType = QByteArrayLiteral("application/octet-stream");
    reply.descriptor = descriptor;
    reply.size = listed->size;
    return reply;
}

std::shared_ptr<const ModelView> ShareTree::currentView(const QString &id, QString *problem)
{
    auto it = m_current.find(id);
    // Handing out the same object while it is current lets clients share one view. After a
    // re-install a new one is opened, and older pins keep the former.
    if (it != m_current.end() && it->second.view->isCurrent(m_modelRoot)) {
        it->second.lastUse = Clock::now();
        return it->second.view;
    }
    auto view = ModelView::open(m_modelRoot, id, problem);
    if (!view) {
        // The model can no longer be opened, so the stale entry goes; pins made from it still
        // serve their clients.
        m_current.erase(id);
        return nullptr;
    }
    m_current[id] = Pin { view, Clock::now() };
    return view;
}

void ShareTree::dropExpiredPins(Clock::time_point now)
{
    // Checked only when a manifest or file request comes in, since no timer runs here. An entry
    // idle for exactly the lifetime is kept.
    const auto expired = [&](const Pin &pin) { return now - pin.lastUse > m_pinLifetime; };
    std::erase_if(m_pins, [&](const auto &entry) { return expired(entry.second); });
    std::erase_if(m_current, [&](const auto &entry) { return expired(entry.second); });
}

size_t ShareTree::pinnedViews() const
{
    const std::lock_guard lock(m_lock);
    // Counts distinct views: two clients on one version and a third on an older one give 2.
    std::set<const ModelView *> views;
    for (const auto &[key, pin] : m_pins)
        views.insert(pin.view.get());
    return views.size();
}

ShareTree::Reply ShareTree::failure(int status, const QString &message)
{
    Reply reply;
    reply.status = status;
    reply.contentType = kJson;
    reply.body = QJsonDocument(QJsonObject { { QStringLiteral("message"), message } })
                     .toJson(QJsonDocument::Compact);
    return reply;
}

} // namespace orvy::backend
