#pragma once

#include <QString>

#include <exception>

namespace orvy {

// What a failure lets the user do about it, offered as a button beside it.
enum class NextStep {
    None,
    Retry, // it may work a second time: the backend was away or a program did not start
    Reinstall, // the model's files are damaged or incomplete
    OpenDownloadPage, // the model is not (or no longer) in the library
};

// The step after a failed start of a model, read from the failure: a missing
// entry page (409) calls for a reinstall, an unknown model (404) for the
// download page, an unreachable backend or a window that did not start (500)
// for another try. A refusal nothing on this side can change (no display,
// 503) offers nothing.
NextStep nextStepAfterLaunch(const std::exception_ptr &failure);

// The key of the button's text in the string table; empty for None.
QString nextStepTextKey(NextStep step);

} // namespace orvy
