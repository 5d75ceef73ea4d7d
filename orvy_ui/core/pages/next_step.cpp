/*
 * Maps a failed launch to the one step offered for it, and that step to its button's text key.
 */
#include "core/pages/next_step.h"

#include "core/api/api_exception.h"

namespace orvy {

// Rethrowing is how the type behind the pointer is found, so `failure` must not be null. An
// ApiException without a status counts as retryable; other statuses and other exception types end
// at None.
NextStep nextStepAfterLaunch(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        const std::optional<int> status = e.statusCode();
        if (!status || *status == 500)
            return NextStep::Retry;
        if (*status == 409)
            return NextStep::Reinstall;
        if (*status == 404)
            return NextStep::OpenDownloadPage;
    } catch (...) {
    }
    return NextStep::None;
}

QString nextStepTextKey(NextStep step)
{
    switch (step) {
    case NextStep::Retry:
        return QStringLiteral("common.retry");
    case NextStep::Reinstall:
        return QStringLiteral("notice.reinstall");
    case NextStep::OpenDownloadPage:
        return QStringLiteral("notice.openDownload");
    case NextStep::None:
        break;
    }
    return {};
}

} // namespace orvy
