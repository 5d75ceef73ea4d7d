/*
 * Reports the platform and physical memory, and works out a model's memory budget from them.
 */
#include "system/system_info.h"

#include <QSysInfo>

#include <unistd.h>

namespace orvy::backend {

namespace SystemInfo {

QString platform()
{
    return QSysInfo::kernelType() + u'-' + QSysInfo::currentCpuArchitecture();
}

qint64 totalMemoryMb()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return qint64(pages) * qint64(pageSize) / (1024 * 1024);
}

int memoryBudgetMb(bool automatic, int fixedMb, qint64 totalMb)
{
    // Rounded down to a multiple of 256: a total of 16000 gives 4000, then 3840. An unknown total
    // gives 2048.
    qint64 budget = automatic ? (totalMb > 0 ? totalMb / 4 / 256 * 256 : 2048) : fixedMb;
    if (totalMb > 0)
        budget = qMin(budget, totalMb);
    return int(qBound(qint64(512), budget, qint64(16384)));
}

} // namespace SystemInfo

} // namespace orvy::backend
