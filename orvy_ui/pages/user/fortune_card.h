#pragma once

#include "core/pages/fortune.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace orvy {

class OrvyText;

// The fortune card: a ring holding the last value ("?" before the first
// roll, "…" while rolling), the verdict beside it and the roll button.
class FortuneCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRingSize = 96;

    explicit FortuneCard(QWidget *parent = nullptr);

    void setFortune(const std::optional<FortuneResult> &fortune, bool rolling);

    OrvyText *valueText() const { return m_value; }
    OrvyText *verdictText() const { return m_verdict; }
    QPushButton *rollButton() const { return m_roll; }

Q_SIGNALS:
    void rollClicked();

private:
    OrvyText *m_value;
    OrvyText *m_verdict;
    QPushButton *m_roll;
};

} // namespace orvy
