#pragma once

namespace orvy {

// What a notice reports: something that worked, something that failed, or
// neither (a plain piece of information). The two outcomes differ in colour,
// symbol and in how screen readers meet them: a success is a status, read when
// it changes; a failure is an alert, read at once. Page states say which one a
// notice is; the widget kit (widgets/orvy_outcome.h) draws it.
enum class OrvyOutcome { None, Success, Failure };

} // namespace orvy
