#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvy::backend {

// Where the teacher PIN's argon2id string is kept: a JSON file of its own,
// private to the user (0600), replaced in one step, removed when the PIN is.
class TeacherPinFile
{
public:
    explicit TeacherPinFile(QString path);

    QString path() const { return m_path; }

    // The stored hash; nothing when no PIN is set. A file that is there but
    // holds no hash we can read still counts as a PIN set (with a hash no
    // PIN matches): a damaged file must not open the lock.
    std::optional<QByteArray> read() const;
    bool write(const QByteArray &hash, QString *error) const;
    bool remove(QString *error) const;

private:
    QString m_path;
};

} // namespace orvy::backend
