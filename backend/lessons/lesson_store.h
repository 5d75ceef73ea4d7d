#pragma once

#include "lessons/lesson.h"

#include <QList>
#include <QString>

namespace orvy::backend {

// The lessons of this home, kept in one JSON file ({"lessons": [...]}) that is
// replaced in one step on every change. They are held in memory too; a change
// that cannot be written is not made.
class LessonStore
{
public:
    static constexpr int kMaxLessons = 200;

    explicit LessonStore(QString file);

    // Reads the file. Lessons that cannot be read are left out; so that a
    // later save does not lose them for good, the file is first copied aside
    // as <file>.unreadable (the copy of the latest such load).
    void load();

    QString file() const { return m_file; }
    const QList<Lesson> &all() const { return m_lessons; }
    std::optional<Lesson> find(const QString &id) const;

    enum class Outcome { Done, NotFound, Full, NotSaved };
    // Gives the lesson a fresh id and stores it at the end of the list.
    Outcome add(Lesson &lesson, QString *error);
    // Replaces the lesson with the same id, in its place.
    Outcome replace(const Lesson &lesson, QString *error);
    Outcome remove(const QString &id, QString *error);

private:
    qsizetype indexOf(const QString &id) const;
    // Writes `lessons` and, once they are on disk, makes them the current list.
    Outcome save(QList<Lesson> lessons, QString *error);

    QString m_file;
    QList<Lesson> m_lessons;
};

} // namespace orvy::backend
