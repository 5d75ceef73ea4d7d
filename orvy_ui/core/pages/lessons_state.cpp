/*
 * Lists the lessons and tells for each whether what it needs is in place. load() reads the list,
 * then checkAll() asks the backend about the lessons one by one; the answers land in m_readiness
 * or m_checkFailures, from which readiness() builds what is shown. fix() starts downloads for
 * models a check found lacking, and pollFixes() follows those jobs on a one-shot timer. When a job
 * ends the controller is told, and a new models revision leads to new checks. open() has to come
 * first, since it connects that signal.
 */
#include "core/pages/lessons_state.h"

#include "core/i18n.h"

namespace orvy {

// Without a timer handed in a real one is made, so m_fixTimer can be used without a null test.
LessonsState::LessonsState(ShellController *controller, std::unique_ptr<ConfirmPrompt> prompt,
                           std::unique_ptr<OneShotTimer> fixTimer, QObject *parent)
    : PageState(controller, parent)
    , m_prompt(std::move(prompt))
    , m_fixTimer(fixTimer ? std::move(fixTimer) : std::make_unique<QtOneShotTimer>())
{
}

LessonsState::~LessonsState()
{
    // The timer's callback captures `this`, so it must not fire once the state is going.
    m_fixTimer->cancel();
}

std::optional<LessonInfo> LessonsState::findLesson(const QString &id) const
{
    for (const LessonInfo &lesson : m_lessons) {
        if (lesson.id == id)
            return lesson;
    }
    return std::nullopt;
}

PageBody LessonsState::body() const
{
    if (loading())
        return PageBody::Loading;
    if (m_error)
        return PageBody::Error;
    return m_lessons.isEmpty() ? PageBody::Empty : PageBody::Content;
}

// Works from stored answers and asks the backend nothing. An unknown lesson, or one whose check is
// still under way, gets the default Readiness; a failed check is looked for before an answer.
LessonsState::Readiness LessonsState::readiness(const QString &lessonId) const
{
    Readiness shown;
    const auto lesson = findLesson(lessonId);
    if (!lesson)
        return shown;
    if (const auto failure = m_checkFailures.constFind(lessonId);
        failure != m_checkFailures.cend()) {
        shown.kind = Readiness::Kind::Unknown;
        shown.lines << T(QStringLiteral("lessons.checkFailed"), { failure.value() });
        return shown;
    }
    const auto found = m_readiness.constFind(lessonId);
    if (found == m_readiness.cend())
        return shown;
    // Both are needed: an answer that says ready but lists a problem is shown as a problem.
    if (found->ready && found->problems.isEmpty()) {
        shown.kind = Readiness::Kind::Ready;
        return shown;
    }
    shown.kind = Readiness::Kind::Problems;
    for (const LessonProblem &problem : found->problems) {
        shown.lines << problemText(*lesson, problem);
        if (!problem.modelId.isEmpty() && problem.reason != LessonProblem::Reason::Unknown)
            shown.fixable = true;
    }
    // An answer that is not ready but lists no problem still gets one line of text.
    if (shown.lines.isEmpty())
        shown.lines << T(QStringLiteral("lessons.notReady"));
    return shown;
}

QString LessonsState::problemText(const LessonInfo &lesson, const LessonProblem &problem) const
{
    const char *key = "lessons.problem.unknown";
    switch (problem.reason) {
    case LessonProblem::Reason::Missing:
        key = "lessons.problem.missing";
        break;
    case LessonProblem::Reason::Damaged:
        key = "lessons.problem.damaged";
        break;
    case LessonProblem::Reason::Outdated:
        key = "lessons.problem.outdated";
        break;
    case LessonProblem::Reason::Unknown:
        break;
    }
    QString modelId = problem.modelId;
    // A problem without a model id borrows that of its step. Steps count from 0 here and from 1 in
    // the text, so step 0 reads as 1; a step outside the lesson leaves the id empty.
    if (modelId.isEmpty() && problem.step >= 0 && problem.step < lesson.steps.size())
        modelId = lesson.steps.at(problem.step).modelId;
    return T(QString::fromLatin1(key), { problem.step + 1, modelName(modelId) });
}

QString LessonsState::modelName(const QString &modelId) const
{
    return m_names.value(modelId, modelId);
}

void LessonsState::open()
{
    connect(controller(), &ShellController::changed, this, &LessonsState::onControllerChanged);
    m_seenRevision = controller()->modelsRevision();
    load();
}

void LessonsState::onControllerChanged()
{
    // Something was installed or removed: what the lessons miss may differ.
    const int revision = controller()->modelsRevision();
    if (revision == m_seenRevision)
        return;
    m_seenRevision = revision;
    loadNames();
    checkAll();
}

QCoro::Task<> LessonsState::load()
{
    const ReadTracker::Ticket ticket = m_loads.begin();
    m_error.reset();
    Q_EMIT changed();
    loadNames(); // not waited for: names arrive when they arrive
    auto failed = [this, ticket](const QString &failure) {
        if (m_loads.end(ticket)) {
            m_error = failure;
            Q_EMIT changed();
        }
    };
    auto reading = run(api().lessons(), failed);
    auto lessons = co_await reading;
    if (!lessons || !m_loads.end(ticket))
        co_return;
    m_lessons = std::move(*lessons);
    // Answers about the old list go with it. The checks started below take newer tickets, so an
    // older one still under way for a lesson listed again is dropped when it ends.
    m_readiness.clear();
    m_checkFailures.clear();
    Q_EMIT changed();
    checkAll();
}

QCoro::Task<> LessonsState::loadNames()
{
    auto reading = run(api().models());
    const auto models = co_await reading;
    if (!models)
        co_return;
    // Names are added and not cleared first, so a model uninstalled since is still shown by its
    // name rather than its id.
    for (const ModelInfo &model : *models)
        m_names.insert(model.id, model.name);
    Q_EMIT changed();
}

void LessonsState::checkAll()
{
    for (const LessonInfo &lesson : std::as_const(m_lessons))
        check(lesson.id);
}

QCoro::Task<> LessonsState::check(QString lessonId)
{
    // Only the newest check of a lesson is shown; an older one that ends
    // later is older news.
    const int ticket = ++m_nextCheck;
    m_checks.insert(lessonId, ticket);
    m_readiness.remove(lessonId);
    m_checkFailures.remove(lessonId);
    Q_EMIT changed();
    auto failed = [this, lessonId, ticket](const QString &failure) {
        if (m_checks.value(lessonId) == ticket) {
            m_checkFailures.insert(lessonId, failure);
            Q_EMIT changed();
        }
    };
    auto checking = run(api().lessonReadiness(lessonId), failed);
    const auto readiness = co_await checking;
    if (!readiness || m_checks.value(lessonId) != ticket)
        co_return;
    m_readiness.insert(lessonId, *readiness);
    Q_EMIT changed();
}

// Asks the enabled sources one after another, in the order of the settings, and returns the id of
// the first that offers the model; none while no settings are known.
QCoro::Task<std::optional<QString>> LessonsState::sourceOffering(QString modelId)
{
    const auto &settings = controller()->settings();
    if (!settings)
        co_return std::nullopt;
    const QList<SourceInfo> sources = settings->sources;
    for (const SourceInfo &source : sources) {
        if (!source.enabled)
            continue;
        auto reading = run(attempt(api().remoteModels(source.id)));
        const auto index = co_await reading;
        if (!index)
            co_return std::nullopt; // the page has closed
        if (!index->value)
            continue; // that source is away; another may have it
        for (const RemoteModelInfo &model : index->value->models) {
            if (model.id == modelId)
                co_return source.id;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> LessonsState::fix(QString lessonId)
{
    const auto found = m_readiness.constFind(lessonId);
    if (found == m_readiness.cend())
        co_return;
    // The ids are collected before the first wait, because a new check of the lesson removes the
    // entry `found` points to. A model lacking in two steps is fetched once.
    QStringList wanted;
    for (const LessonProblem &problem : found->problems) {
        if (!problem.modelId.isEmpty() && !wanted.contains(problem.modelId))
            wanted << problem.modelId;
    }
    setNotice(std::nullopt);
    QStringList started;
    QStringList unavailable;
    for (const QString &modelId : std::as_const(wanted)) {
        auto finding = whileAlive(this, sourceOffering(modelId));
        // Two layers: the outer optional is empty when the page has closed, the inner one when no
        // source offers the model.
        const auto sourceId = co_await finding;
        if (!sourceId)
            co_return; // the page has closed
        if (!*sourceId) {
            unavailable << modelName(modelId);
            continue;
        }
        auto starting = runWithNotice(api().startDownload(**sourceId, modelId));
        const auto job = co_await starting;
        if (!job)
            co_return; // refused (the notice says why) or the page has closed
        m_fixJobs.insert(job->id);
        started << modelName(modelId);
    }
    // Models that could not be found take precedence: with one download started and one model
    // unavailable, only the unavailable one is named.
    if (!unavailable.isEmpty())
        setFailureNotice(T(QStringLiteral("lessons.fixUnavailable"),
                           { unavailable.join(QStringLiteral(", ")) }));
    else if (!started.isEmpty())
        setNotice(T(QStringLiteral("lessons.fixStarted"), { started.join(QStringLiteral(", ")) }));
    // A timer already running serves the new jobs too, since pollFixes() goes by the whole of
    // m_fixJobs.
    if (!m_fixJobs.isEmpty() && !m_fixTimer->isActive())
        m_fixTimer->start(kFixPoll, [this] { pollFixes(); });
}

QCoro::Task<> LessonsState::pollFixes()
{
    auto reading = run(api().jobs());
    const auto jobs = co_await reading;
    if (!jobs) {
        if (!m_fixJobs.isEmpty())
            m_fixTimer->start(kFixPoll, [this] { pollFixes(); });
        co_return;
    }
    QSet<QString> stillRunning;
    for (const JobInfo &job : *jobs) {
        if (job.isActive && m_fixJobs.contains(job.id))
            stillRunning.insert(job.id);
    }
    // A followed job that is inactive or no longer listed has ended, whether it succeeded or not:
    // with 3 followed and 2 still active, 2 < 3 holds.
    const bool ended = stillRunning.size() < m_fixJobs.size();
    m_fixJobs = stillRunning;
    // The library has changed: every page that shows it looks again, this
    // one included (it checks its lessons when it hears of it).
    if (ended)
        controller()->modelsChanged();
    // The timer fires once, so each pass arms the next; when no job is left the polling rests
    // until another fix().
    if (!m_fixJobs.isEmpty())
        m_fixTimer->start(kFixPoll, [this] { pollFixes(); });
}

QCoro::Task<> LessonsState::deleteLesson(QString lessonId)
{
    const auto lesson = findLesson(lessonId);
    if (!lesson || !m_prompt)
        co_return;
    ConfirmPrompt::Question question;
    question.title = T(QStringLiteral("common.confirmTitle"));
    question.text = T(QStringLiteral("lessons.deleteConfirm"), { lesson->title });
    question.cancelText = T(QStringLiteral("common.cancel"));
    question.confirmText = T(QStringLiteral("common.delete"));
    auto asking = run(m_prompt->ask(question));
    const auto confirmed = co_await asking;
    if (!confirmed || !*confirmed)
        co_return;
    auto deleting = runWithNotice(api().deleteLesson(lessonId));
    const auto result = co_await deleting;
    if (!result)
        co_return;
    setNotice(result->message);
    auto reload = load();
    co_await reload;
}

// Puts a saved lesson in the place of the one with its id, or at the end when there is none,
// without reading the list again; only this lesson is checked.
void LessonsState::adopt(const LessonInfo &lesson)
{
    bool replaced = false;
    for (LessonInfo &shown : m_lessons) {
        if (shown.id == lesson.id) {
            shown = lesson;
            replaced = true;
        }
    }
    if (!replaced)
        m_lessons.append(lesson);
    Q_EMIT changed();
    check(lesson.id);
}

void LessonsState::start(const QString &lessonId)
{
    if (const auto lesson = findLesson(lessonId))
        Q_EMIT startRequested(*lesson);
}

// Reads the lesson from the backend instead of m_lessons, so it also works before the list is
// loaded; a failed read starts nothing.
QCoro::Task<> LessonsState::startById(QString lessonId)
{
    auto reading = runWithNotice(api().lesson(lessonId));
    if (const auto lesson = co_await reading)
        Q_EMIT startRequested(*lesson);
}

void LessonsState::edit(const QString &lessonId)
{
    if (const auto lesson = findLesson(lessonId))
        Q_EMIT editRequested(*lesson);
}

void LessonsState::create()
{
    // The empty id marks the lesson as new: the editor's isNew() tests for it.
    Q_EMIT editRequested(LessonInfo {});
}

} // namespace orvy
