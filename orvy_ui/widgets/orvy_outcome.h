#pragma once

#include "theme/orvy_color_ref.h"

#include <QAccessible>
#include <QString>

namespace orvy {

// What a notice reports: something that worked, something that failed, or
// neither (a plain piece of information). The two outcomes differ in colour,
// symbol and in how screen readers meet them: a success is a status, read when
// it changes; a failure is an alert, read at once.
enum class OrvyOutcome { None, Success, Failure };

struct OrvyOutcomeLook
{
    QString symbol;
    OrvyColorRef color;
};

// The symbol and colour of an outcome; `plain` for None.
OrvyOutcomeLook outcomeLook(OrvyOutcome outcome, const OrvyOutcomeLook &plain);
// The accessible role of a widget that shows an outcome; `plain` for None.
QAccessible::Role outcomeRole(OrvyOutcome outcome, QAccessible::Role plain);

} // namespace orvy
