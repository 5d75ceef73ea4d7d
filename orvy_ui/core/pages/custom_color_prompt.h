#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// Asks the user for a colour of their own. The account page's state asks
// through this so that it decides when the question is asked and what
// follows without knowing how it is drawn; the view supplies the dialog, a
// test answers by itself.
class CustomColorPrompt
{
public:
    virtual ~CustomColorPrompt() = default;
    // The six upper-case hexadecimal digits the user confirmed (no "#"), or
    // none when the question was cancelled or dismissed. `initialText` is what
    // the field holds when it opens. The prompt may be destroyed while the
    // answer is pending, so the returned task must not rely on it.
    virtual QCoro::Task<std::optional<QString>> ask(QString initialText) = 0;
};

} // namespace orvy
