/*
 * Leaves a soft limit that already suffices alone and otherwise raises it to exactly the wanted
 * number, keeping the hard limit as it was.
 */
#include "support/open_files.h"

namespace orvy {

namespace OrvyTest {

bool ensureOpenFiles(rlim_t wanted)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace OrvyTest

} // namespace orvy
