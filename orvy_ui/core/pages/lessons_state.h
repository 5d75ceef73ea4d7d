#pragma once

#include "core/api/lesson_records.h"
#include "core/one_shot_timer.h"
#include "core/pages/confirm_prompt.h"
#include "core/pages/page_body.h"
#include "core/pages/page_state.h"
#include "core/pages/read_tracker.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The lessons page's state: the lessons the backend keeps, whether each can
// be taught now (checked offline by the backend, file by file), and the
// operations of the list. "Fix" downloads what a lesson misses from the
// first enabled source that offers it and checks the lesson again once those
// downloads have ended. Starting and editing are the view's to draw; the
// state says which lesson.
class LessonsState : public PageState
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFixPoll { 1500 };

    // What a lesson's line says about it.
    struct Readiness
    {
        enum class Kind { Checking, Ready, Problems, Unknown };
        Kind kind = Kind::Checking;
        QStringList lines; // the problems in words, or why the check failed
        bool fixable = false; // some problem a download mends
    };

    LessonsState(ShellController *controller, std::unique_ptr<ConfirmPrompt> prompt,
                 std::unique_ptr<OneShotTimer> fixTimer = {}, QObject *parent = nullptr);
    ~LessonsState() override;

    const QList<LessonInfo> &lessons() const { return m_lessons; }
    std::optional<LessonInfo> findLesson(const QString &id) const;
    bool loading() const { return m_loads.loading(); }
    const std::optional<QString> &error() const { return m_error; }
    PageBody body() const;
    Readiness readiness(const QString &lessonId) const;
    // The name of a model as the library knows it, else its id.
    QString modelName(const QString &modelId) const;
    bool fixing() const { return !m_fixJobs.isEmpty(); }

    // Follows the library from now on and loads (not waited for).
    void open();
    QCoro::Task<> load();
    QCoro::Task<> check(QString lessonId);
    QCoro::Task<> fix(QString lessonId);
    QCoro::Task<> deleteLesson(QString lessonId);
    // A lesson saved by the editor: shown at once, then checked.
    void adopt(const LessonInfo &lesson);
    // Asks to present or edit a lesson; the view answers the signals.
    void start(const QString &lessonId);
    // The same for a lesson read from the backend first (one named on the
    // command line); a lesson it does not know shows as the notice.
    QCoro::Task<> startById(QString lessonId);
    void edit(const QString &lessonId);
    void create();

Q_SIGNALS:
    void startRequested(const orvy::LessonInfo &lesson);
    void editRequested(const orvy::LessonInfo &lesson);

private:
    QCoro::Task<> loadNames();
    QCoro::Task<std::optional<QString>> sourceOffering(QString modelId);
    QCoro::Task<> pollFixes();
    void onControllerChanged();
    void checkAll();
    QString problemText(const LessonInfo &lesson, const LessonProblem &problem) const;

    std::unique_ptr<ConfirmPrompt> m_prompt;
    std::unique_ptr<OneShotTimer> m_fixTimer;
    QList<LessonInfo> m_lessons;
    ReadTracker m_loads;
    std::optional<QString> m_error;
    QHash<QString, LessonReadiness> m_readiness;
    QHash<QString, QString> m_checkFailures;
    QHash<QString, int> m_checks; // the newest check's ticket, by lesson
    QHash<QString, QString> m_names;
    QSet<QString> m_fixJobs;
    int m_seenRevision = 0;
    int m_nextCheck = 0;
};

} // namespace orvy
