#pragma once

#include "theme/orvy_color_ref.h"
#include "widgets/components/orvy_card.h"
#include "widgets/orvy_outcome.h"

#include <QString>

#include <optional>

class QAbstractButton;

namespace orvy {

class OrvyIconLabel;
class OrvyText;

// A message card: a 34×34 rounded tile with the symbol in `color`, then the
// title, the detail 6 below it (only when non-empty) and an optional action
// button 12 below that. Used for failed loads, notices and empty lists.
class OrvyMessage : public OrvyCard
{
    Q_OBJECT
public:
    struct Content
    {
        QString title;
        std::optional<QString> detail;
        QString symbol;
        OrvyColorRef color { &OrvyColors::faint };
        QAbstractButton *action = nullptr;
        // A notice of an outcome takes that outcome's symbol and colour.
        OrvyOutcome outcome = OrvyOutcome::None;
    };

    explicit OrvyMessage(const Content &content, QWidget *parent = nullptr);

    OrvyText *titleText() const { return m_title; }
    OrvyText *detailText() const { return m_detail; }
    OrvyIconLabel *symbol() const { return m_symbol; }
    QAbstractButton *action() const { return m_action; }
    // A card in the danger colour reports a failure: screen readers hear it
    // as an alert the moment it appears.
    bool isError() const { return m_error; }
    // A card that reports a success reads as a status.
    bool isSuccess() const { return m_success; }

private:
    OrvyText *m_title = nullptr;
    OrvyText *m_detail = nullptr;
    OrvyIconLabel *m_symbol = nullptr;
    QAbstractButton *m_action = nullptr;
    bool m_error = false;
    bool m_success = false;
};

} // namespace orvy
