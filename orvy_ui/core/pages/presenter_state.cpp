/*
 * Leads through a lesson step by step, driven by keys and by messages from the model window, which
 * both end in next(), previous() or end(). A move goes through goTo() to enterStep(), which drops
 * the old window link and, for a model step, opens a new one and launches the model. Once m_ended
 * is set, no further step is entered.
 */
#include "core/pages/presenter_state.h"

#include "core/i18n.h"

namespace orvy {

// A lesson without steps gets a single courseware step, so index 0 exists from the start.
PresenterState::PresenterState(ShellController *controller, LessonInfo lesson, QObject *parent)
    : PageState(controller, parent)
    , m_lesson(std::move(lesson))
{
    if (m_lesson.steps.isEmpty())
        m_lesson.steps.append(LessonStepInfo { LessonStepInfo::Kind::Courseware, {}, {} });
}

QString PresenterState::positionText() const
{
    return T(QStringLiteral("present.position"), { m_index + 1, count() });
}

QString PresenterState::stepTitle() const
{
    if (showsCourseware())
        return T(QStringLiteral("nav.courseware"));
    // The id stands in until loadNames() has an answer, and for a model the library does not list.
    return m_names.value(step().modelId, step().modelId);
}

void PresenterState::open()
{
    // Neither task is awaited, so the first step does not wait for the names.
    loadNames();
    enterStep();
}

void PresenterState::next()
{
    if (canGoOn())
        goTo(m_index + 1);
}

void PresenterState::previous()
{
    if (canGoBack())
        goTo(m_index - 1);
}

void PresenterState::end()
{
    if (m_ended)
        return;
    // Set before anything is emitted, so a listener that calls end() again returns early and
    // finished() goes out once.
    m_ended = true;
    closeModelWindow();
    Q_EMIT changed();
    Q_EMIT finished();
}

// True means the key belongs to the presenter, even when next() or previous() has nowhere to go.
bool PresenterState::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (PresenterKeys::action(key, modifiers)) {
    case PresenterKeys::Action::Next:
        next();
        return true;
    case PresenterKeys::Action::Previous:
        previous();
        return true;
    case PresenterKeys::Action::End:
        end();
        return true;
    case PresenterKeys::Action::None:
        break;
    }
    return false;
}

void PresenterState::goTo(int index)
{
    if (m_ended || index == m_index)
        return;
    m_index = index;
    setNotice(std::nullopt);
    enterStep();
}

// Disconnecting takes effect at once, so a late message from the old window cannot move the new
// step.
void PresenterState::closeModelWindow()
{
    if (!m_modelWindow)
        return;
    // Later: the window's own message may be what brought us here.
    m_modelWindow->disconnect(this);
    m_modelWindow->deleteLater();
    m_modelWindow = nullptr;
}

void PresenterState::follow(PresenterChannel::Move move)
{
    switch (move) {
    case PresenterChannel::Move::Next:
        next();
        break;
    case PresenterChannel::Move::Previous:
        previous();
        break;
    case PresenterChannel::Move::End:
        end();
        break;
    }
}

QCoro::Task<> PresenterState::enterStep()
{
    Q_EMIT changed();
    closeModelWindow();
    if (m_ended || showsCourseware())
        co_return;
    // Remembered because m_index may move on while the launch is awaited.
    const int shown = m_index;
    std::optional<QString> keys;
    auto *link = new ModelWindowLink(this);
    if (link->listen()) {
        keys = link->address();
        m_modelWindow = link;
        connect(link, &ModelWindowLink::moved, this, &PresenterState::follow);
    } else {
        // Without a listening link `keys` stays empty and the model is launched all the same.
        delete link;
    }
    auto launching = runWithNotice(api().launchModel(step().modelId, m_screen, keys));
    const auto result = co_await launching;
    // A step the teacher has already left keeps its news to itself.
    if (result && shown == m_index)
        setNotice(result->message);
}

QCoro::Task<> PresenterState::loadNames()
{
    auto reading = run(api().models());
    const auto models = co_await reading;
    if (!models)
        co_return;
    for (const ModelInfo &model : *models)
        m_names.insert(model.id, model.name);
    Q_EMIT changed();
}

} // namespace orvy
