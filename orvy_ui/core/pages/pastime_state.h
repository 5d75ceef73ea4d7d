#pragma once

#include "core/one_shot_timer.h"
#include "core/outcome.h"
#include "core/pages/fortune.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace orvy {

// The two pastimes of the account page, which need no account and no backend:
// the fortune roll (its result arrives kRollDelay after the press) and the
// random pick between two typed options.
class PastimeState : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRollDelay { 260 };

    // `rollTimer` is the roll's one-shot timer; a real timer unless a test
    // hands in its own.
    explicit PastimeState(std::unique_ptr<OneShotTimer> rollTimer = {}, QObject *parent = nullptr);
    ~PastimeState() override;

    const std::optional<FortuneResult> &fortune() const { return m_fortune; }
    bool rolling() const { return m_rolling; }
    const std::optional<QString> &pickResult() const { return m_pickResult; }

    // The two option inputs, as typed.
    const QString &optionAInput() const { return m_optionAInput; }
    const QString &optionBInput() const { return m_optionBInput; }
    void setOptionAInput(const QString &text) { m_optionAInput = text; }
    void setOptionBInput(const QString &text) { m_optionBInput = text; }

    // Makes the rolls and picks from here on a fixed sequence, for a test or
    // a demonstration that must come out the same each time.
    void seed(quint32 seed) { m_random.seed(seed); }

    // Starts a roll; the result arrives kRollDelay later.
    void rollFortune();
    void pickRandom();
    // The fortune belongs to the session: it goes when the user signs out
    // (the sign-out redraws the page).
    void clearFortune();

Q_SIGNALS:
    void changed();
    void toastRequested(const QString &text, OrvyOutcome outcome);

private:
    void finishRoll();

    std::unique_ptr<OneShotTimer> m_rollTimer;
    QRandomGenerator m_random;
    QString m_optionAInput;
    QString m_optionBInput;
    std::optional<QString> m_pickResult;
    std::optional<FortuneResult> m_fortune;
    bool m_rolling = false;
};

} // namespace orvy
