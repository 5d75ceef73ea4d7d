#include "core/pages/pastime_state.h"

#include "core/i18n.h"

namespace orvy {

PastimeState::PastimeState(std::unique_ptr<OneShotTimer> rollTimer, QObject *parent)
    : QObject(parent)
    , m_rollTimer(rollTimer ? std::move(rollTimer) : std::make_unique<QtOneShotTimer>())
    // Only for the pastimes; nothing secret depends on it.
    , m_random(QRandomGenerator::securelySeeded())
{
}

PastimeState::~PastimeState() = default;

void PastimeState::rollFortune()
{
    // The button is disabled while a roll runs; one roll, one result.
    if (m_rolling)
        return;
    m_rolling = true;
    Q_EMIT changed();
    // The timer belongs to this object and dies with it, so `this` is safe.
    m_rollTimer->start(kRollDelay, [this] { finishRoll(); });
}

void PastimeState::finishRoll()
{
    m_fortune = FortuneResult::roll(m_random);
    m_rolling = false;
    Q_EMIT changed();
}

void PastimeState::pickRandom()
{
    const std::optional<QString> picked
        = RandomPick::choose(m_optionAInput, m_optionBInput, m_random);
    if (!picked) {
        // The previous result stays on screen.
        Q_EMIT toastRequested(T(QStringLiteral("user.fillOptions")), OrvyOutcome::Failure);
        return;
    }
    m_pickResult = picked;
    Q_EMIT changed();
}

void PastimeState::clearFortune()
{
    m_fortune.reset();
}

} // namespace orvy
