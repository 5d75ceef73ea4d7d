/*
 * Rethrows the captured failure, which must not be null, so that the catch clauses can sort it by
 * type, with "?" for what carries no text.
 */
#include "core/pages/failure_text.h"

#include "core/api/api_exception.h"

namespace orvy {

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvyError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace orvy
