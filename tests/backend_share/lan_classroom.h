#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orvy {

// Two computers of a classroom made on this machine: two network namespaces
// joined by a veth pair, each with a private system D-Bus and its own real
// avahi-daemon, so DNS-SD goes over the pair as it would over a room's
// network. Needs root. Everything it makes (namespaces, processes, folders)
// goes in its destructor, and namespaces left by an earlier run that died are
// removed when the next one starts.
class LanClassroom
{
public:
    LanClassroom();
    ~LanClassroom();
    LanClassroom(const LanClassroom &) = delete;
    LanClassroom &operator=(const LanClassroom &) = delete;

    // Empty when the classroom stands; else why it cannot (not root, no
    // namespaces, no avahi-daemon), for the test to skip with.
    QString unavailable() const { return m_unavailable; }

    // "a" or "b": the namespace's name, its system bus, its address on the pair.
    QString namespaceOf(char computer) const;
    QString busOf(char computer) const;
    static QString addressOf(char computer);

    // Starts a program inside a computer, with its system bus set; the
    // classroom ends it at the latest when it goes.
    QProcess *run(char computer, const QStringList &command, const QProcessEnvironment &extra = {});

private:
    bool build();
    bool ip(const QStringList &arguments);
    static void removeLeftovers();

    QString m_prefix;
    QTemporaryDir m_work;
    QString m_unavailable;
    bool m_made = false;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// An orvy-backend running inside one computer of the classroom, reached with
// curl from inside that computer (its API listens on that computer's loopback).
class LanBackend
{
public:
    LanBackend(LanClassroom &room, char computer);
    ~LanBackend();

    QString dataRoot() const { return m_home.path() + QStringLiteral("/.ORVY"); }
    bool start();
    // What the program printed so far, for a failure message.
    QByteArray output() const;

    struct Reply
    {
        int status = 0;
        QJsonValue json;
    };
    Reply request(const QByteArray &method, const QString &path, const QJsonValue &body = {});

private:
    LanClassroom &m_room;
    char m_computer;
    QTemporaryDir m_home;
    QProcess *m_process = nullptr;
    quint16 m_port = 0;
    QByteArray m_token;
};

} // namespace orvy
