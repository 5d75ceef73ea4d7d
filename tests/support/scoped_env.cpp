/*
 * Keeps the old value as an optional, so a variable that was set but empty comes back empty, while
 * an absent one is unset again.
 */
#include "scoped_env.h"

#include <QtGlobal>

namespace orvy {

namespace OrvyTest {

ScopedEnv::ScopedEnv(const char *name, std::optional<QByteArray> value)
    : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_previous)
        qputenv(m_name.constData(), *m_previous);
    else
        qunsetenv(m_name.constData());
}

} // namespace OrvyTest

} // namespace orvy
