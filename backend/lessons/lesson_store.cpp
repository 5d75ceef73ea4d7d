/*
 * Keeps the lessons in memory and mirrors them to one JSON file. Lookups use the list in memory;
 * every change builds a new list, and save() puts it in place only after the file has been
 * written, so the two do not drift apart when a write fails. load() is meant to run once before
 * use and keeps whatever lessons it can read.
 */
#include "lessons/lesson_store.h"

#include "base/json_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace orvy::backend {

LessonStore::LessonStore(QString file)
    : m_file(std::move(file))
{
}

void LessonStore::load()
{
    m_lessons.clear();
    // No file is the normal state before the first lesson is saved: the list stays empty and
    // nothing is logged.
    if (!QFile::exists(m_file))
        return;
    QString problem;
    const auto document = JsonFile::read(m_file, &problem);
    // If the file could not be read this is no list, so the loop below does nothing and the
    // reader's own message stays in `problem`.
    const QJsonValue list
        = document ? document->object().value(QStringLiteral("lessons")) : QJsonValue();
    if (document && !list.isArray())
        problem = QStringLiteral("no \"lessons\" list");
    for (const QJsonValue &value : list.toArray()) {
        QString why;
        const QJsonObject object = value.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        auto lesson = Lesson::fromJson(object, QStringLiteral("en"), &why);
        // indexOf searches the lessons kept so far, so of two with the same id the first stays and
        // the second is left out.
        if (!Lesson::isValidId(id) || indexOf(id) >= 0)
            why = QStringLiteral("lesson without a valid, unique id");
        // Lesson::fromJson fills `why` whenever it returns nothing, so past this point `lesson`
        // holds a value.
        if (!why.isEmpty()) {
            problem = why;
            continue;
        }
        lesson->id = id;
        m_lessons.append(*lesson);
    }
    if (problem.isEmpty())
        return;
    const QString aside = m_file + QStringLiteral(".unreadable");
    // QFile::copy does not overwrite, so an older copy would make it fail.
    QFile::remove(aside);
    const bool kept = QFile::copy(m_file, aside);
    qWarning("lessons: %s: %s; kept %lld readable lesson(s)%s", qPrintable(m_file),
             qPrintable(problem), static_cast<long long>(m_lessons.size()),
             kept ? qPrintable(QStringLiteral(", the file as it was is in ") + aside) : "");
}

std::optional<Lesson> LessonStore::find(const QString &id) const
{
    const qsizetype index = indexOf(id);
    return index >= 0 ? std::optional<Lesson>(m_lessons.at(index)) : std::nullopt;
}

qsizetype LessonStore::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_lessons.size(); ++i) {
        if (m_lessons.at(i).id == id)
            return i;
    }
    return -1;
}

LessonStore::Outcome LessonStore::add(Lesson &lesson, QString *error)
{
    if (m_lessons.size() >= kMaxLessons)
        return Outcome::Full;
    // Drawn again in the unlikely case that a lesson already has this id. The caller's lesson
    // keeps the new id even if the save then fails.
    do
        lesson.id = Lesson::newId();
    while (indexOf(lesson.id) >= 0);
    QList<Lesson> next = m_lessons;
    next.append(lesson);
    return save(std::move(next), error);
}

LessonStore::Outcome LessonStore::replace(const Lesson &lesson, QString *error)
{
    const qsizetype index = indexOf(lesson.id);
    if (index < 0)
        return Outcome::NotFound;
    QList<Lesson> next = m_lessons;
    next[index] = lesson;
    return save(std::move(next), error);
}

LessonStore::Outcome LessonStore::remove(const QString &id, QString *error)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return Outcome::NotFound;
    QList<Lesson> next = m_lessons;
    next.removeAt(index);
    return save(std::move(next), error);
}

LessonStore::Outcome LessonStore::save(QList<Lesson> lessons, QString *error)
{
    QJsonArray list;
    for (const Lesson &lesson : lessons)
        list.append(lesson.toJson());
    // The file comes first: on failure m_lessons is untouched and goes on matching what was saved
    // before.
    if (!JsonFile::writeAtomically(
            m_file, QJsonDocument(QJsonObject { { QStringLiteral("lessons"), list } }), {}, error))
        return Outcome::NotSaved;
    m_lessons = std::move(lessons);
    return Outcome::Done;
}

} // namespace orvy::backend
