/*
 * Keeps one lesson as a draft in memory, offers the steps that can be added, and sends the draft
 * once it passes the local limits. The picker starts with the courseware alone; loadChoices() adds
 * the installed models and then what the enabled sources offer. Edits to steps go by index and
 * ignore one that is out of range. save() checks the draft, sends a trimmed copy and puts the
 * backend's answer in the draft's place.
 */
#include "core/pages/lesson_editor_state.h"

#include "core/i18n.h"

#include <algorithm>

namespace orvy {

namespace {

// The backend's own limits, checked here first so the teacher hears of them
// before anything is sent.
constexpr int kMaxTitleLength = 120;
constexpr int kMaxSteps = 50;
// Measured with QString::size(), which counts UTF-16 units, so a character such as U+1F600 counts
// as two.
constexpr int kMaxNoteLength = 1000;

} // namespace

LessonEditorState::LessonEditorState(ShellController *controller, LessonInfo lesson,
                                     QObject *parent)
    : PageState(controller, parent)
    , m_draft(std::move(lesson))
{
    // The courseware holds place 0 for good: loadChoices() erases from the second entry on and
    // relies on this one being there.
    m_choices.append(
        { LessonStepInfo::Kind::Courseware, QString(), T(QStringLiteral("nav.courseware")), true });
}

QString LessonEditorState::stepName(const LessonStepInfo &step) const
{
    if (step.kind == LessonStepInfo::Kind::Courseware)
        return T(QStringLiteral("nav.courseware"));
    for (const Choice &choice : m_choices) {
        if (choice.kind == LessonStepInfo::Kind::Model && choice.modelId == step.modelId)
            return choice.name;
    }
    // Until the choices are loaded, or for a model neither installed nor offered, the id stands in
    // for the name.
    return step.modelId;
}

QString LessonEditorState::choiceText(const Choice &choice) const
{
    if (choice.kind == LessonStepInfo::Kind::Courseware)
        return choice.name;
    return T(choice.installed ? QStringLiteral("lessons.choiceInstalled")
                              : QStringLiteral("lessons.choiceAvailable"),
             { choice.name });
}

QCoro::Task<> LessonEditorState::loadChoices()
{
    m_loadingChoices = true;
    Q_EMIT changed();
    QList<Choice> models;
    auto readingInstalled = run(attempt(api().models()));
    const auto installed = co_await readingInstalled;
    if (!installed)
        co_return;
    if (installed->value) {
        for (const ModelInfo &model : *installed->value)
            models.append({ LessonStepInfo::Kind::Model, model.id, model.name, true });
    }
    const auto &settings = controller()->settings();
    // Copied, because the controller's settings may change while the loop waits for a source.
    const QList<SourceInfo> sources = settings ? settings->sources : QList<SourceInfo>();
    for (const SourceInfo &source : sources) {
        if (!source.enabled)
            continue;
        auto readingSource = run(attempt(api().remoteModels(source.id)));
        const auto index = co_await readingSource;
        if (!index)
            co_return;
        if (!index->value)
            continue; // a source that is away offers nothing now
        for (const RemoteModelInfo &model : index->value->models) {
            // Installed models went in first, so one that a source also offers keeps its installed
            // entry, and a model offered by two sources appears once.
            const bool known
                = std::any_of(models.cbegin(), models.cend(),
                              [&model](const Choice &c) { return c.modelId == model.id; });
            if (!known)
                models.append({ LessonStepInfo::Kind::Model, model.id, model.name, false });
        }
    }
    // Replaced in one go at the end, so the picker keeps its old entries, and an index given to
    // addStep() its meaning, while the reads run.
    m_choices.erase(std::next(m_choices.begin()), m_choices.end());
    m_choices.append(models);
    m_loadingChoices = false;
    Q_EMIT changed();
}

void LessonEditorState::setTitle(const QString &title)
{
    if (m_draft.title == title)
        return;
    m_draft.title = title;
    Q_EMIT changed();
}

void LessonEditorState::addStep(int choiceIndex)
{
    if (choiceIndex < 0 || choiceIndex >= m_choices.size())
        return;
    const Choice &choice = m_choices.at(choiceIndex);
    LessonStepInfo step;
    step.kind = choice.kind;
    step.modelId = choice.modelId;
    m_draft.steps.append(step);
    m_error.reset();
    Q_EMIT changed();
}

void LessonEditorState::removeStep(int index)
{
    if (!validIndex(index))
        return;
    m_draft.steps.removeAt(index);
    Q_EMIT changed();
}

void LessonEditorState::moveUp(int index)
{
    if (!validIndex(index) || index == 0)
        return;
    m_draft.steps.swapItemsAt(index, index - 1);
    Q_EMIT changed();
}

void LessonEditorState::moveDown(int index)
{
    if (!validIndex(index) || index + 1 >= m_draft.steps.size())
        return;
    m_draft.steps.swapItemsAt(index, index + 1);
    Q_EMIT changed();
}

void LessonEditorState::setNote(int index, const QString &note)
{
    // Typing is not a change to redraw for: the field already shows it.
    if (validIndex(index))
        m_draft.steps[index].note = note;
}

bool LessonEditorState::checkDraft()
{
    // Measured trimmed, as save() sends it, so 120 letters between spaces still pass. The tests
    // below report only the first problem they meet.
    const QString title = m_draft.title.trimmed();
    if (title.isEmpty())
        m_error = T(QStringLiteral("lessons.needTitle"));
    else if (title.size() > kMaxTitleLength)
        m_error = TCount(QStringLiteral("lessons.titleTooLong"), kMaxTitleLength);
    else if (m_draft.steps.isEmpty())
        m_error = T(QStringLiteral("lessons.needStep"));
    else if (m_draft.steps.size() > kMaxSteps)
        m_error = TCount(QStringLiteral("lessons.tooManySteps"), kMaxSteps);
    else
        m_error.reset();
    // Skipped when an error is already set; otherwise it stops at the first note that is too long
    // and counts from 1, so index 2 is reported as step 3.
    for (int i = 0; !m_error && i < m_draft.steps.size(); ++i) {
        if (m_draft.steps.at(i).note.size() > kMaxNoteLength)
            m_error = T(QStringLiteral("lessons.noteTooLong"), { i + 1, kMaxNoteLength });
    }
    return !m_error;
}

QCoro::Task<> LessonEditorState::save()
{
    // A second press during a save is ignored; for a new lesson it would ask the backend to create
    // another one.
    if (m_saving)
        co_return;
    if (!checkDraft()) {
        Q_EMIT changed();
        co_return;
    }
    m_saving = true;
    Q_EMIT changed();
    LessonInfo sent = m_draft;
    sent.title = sent.title.trimmed();
    auto failed = [this](const QString &failure) {
        m_saving = false;
        m_error = failure;
        Q_EMIT changed();
    };
    auto saving
        = isNew() ? run(api().createLesson(sent), failed) : run(api().saveLesson(sent), failed);
    const auto lesson = co_await saving;
    if (!lesson)
        co_return;
    m_saving = false;
    // Takes over the lesson as the backend returned it. With its id set, isNew() turns false and
    // the next save goes to saveLesson() instead of createLesson().
    m_draft = *lesson;
    m_error.reset();
    Q_EMIT changed();
    Q_EMIT saved(*lesson);
}

void LessonEditorState::cancel()
{
    Q_EMIT cancelled();
}

} // namespace orvy
