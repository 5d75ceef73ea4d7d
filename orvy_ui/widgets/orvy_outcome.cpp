/*
 * Maps an outcome to its symbol, colour and accessible role, handing back the caller's own value
 * when there is no outcome to show.
 */
#include "widgets/orvy_outcome.h"

namespace orvy {

OrvyOutcomeLook outcomeLook(OrvyOutcome outcome, const OrvyOutcomeLook &plain, OrvyOutcomeMark mark)
{
    switch (outcome) {
    // Only success depends on the mark: inline gives "check", standalone "check_circle". Failure
    // looks the same in both places.
    case OrvyOutcome::Success:
        return { mark == OrvyOutcomeMark::Inline ? QStringLiteral("check")
                                                 : QStringLiteral("check_circle"),
                 &OrvyColors::ok };
    case OrvyOutcome::Failure:
        return { QStringLiteral("error"), &OrvyColors::danger };
    case OrvyOutcome::None:
        break;
    }
    return plain;
}

QAccessible::Role outcomeRole(OrvyOutcome outcome, QAccessible::Role plain)
{
    switch (outcome) {
    case OrvyOutcome::Success:
        return QAccessible::StatusBar;
    case OrvyOutcome::Failure:
        return QAccessible::AlertMessage;
    case OrvyOutcome::None:
        break;
    }
    return plain;
}

} // namespace orvy
