/*
 * Stores the PIN hash as one string in a JSON file and tells three cases apart on reading: no
 * file, a usable hash, and a file without one, which gives an empty hash.
 */
#include "teacher/teacher_pin_file.h"

#include "base/json_file.h"

#include <QFile>
#include <QJsonObject>

namespace orvy::backend {

namespace {

const QString kHashMember = QStringLiteral("pinHash");

} // namespace

TeacherPinFile::TeacherPinFile(QString path)
    : m_path(std::move(path))
{
}

std::optional<QByteArray> TeacherPinFile::read() const
{
    if (!QFile::exists(m_path))
        return std::nullopt;
    QString error;
    const auto document = JsonFile::read(m_path, &error);
    const QByteArray hash
        = document ? document->object().value(kHashMember).toString().toLatin1() : QByteArray();
    // Broken JSON, a missing member and a member that is not a string all arrive here as empty
    // text, so this one test catches them together with a hash of another kind.
    if (!hash.startsWith("$argon2id$")) {
        qWarning("teacher PIN file %s holds no PIN hash (%s); the lock stays closed until the "
                 "file is removed",
                 qPrintable(m_path),
                 qPrintable(error.isEmpty() ? QStringLiteral("no hash") : error));
        return QByteArray();
    }
    return hash;
}

bool TeacherPinFile::write(const QByteArray &hash, QString *error) const
{
    const QJsonDocument document(QJsonObject { { kHashMember, QString::fromLatin1(hash) } });
    return JsonFile::writeAtomically(m_path, document,
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner, error);
}

bool TeacherPinFile::remove(QString *error) const
{
    QFile file(m_path);
    // A file that is already gone counts as removed; error is filled only on failure and may be
    // null.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace orvy::backend
