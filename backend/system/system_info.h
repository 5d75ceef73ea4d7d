#pragma once

#include <QString>

namespace orvy::backend {

namespace SystemInfo {

// "linux-x86_64" and the like.
QString platform();
// Physical memory of the machine in MiB (0 when unknown).
qint64 totalMemoryMb();
// The memory a model may use: the fixed setting, or a quarter of the machine's
// memory when automatic; never more than the machine has, within 512..16384.
int memoryBudgetMb(bool automatic, int fixedMb, qint64 totalMb);

} // namespace SystemInfo

} // namespace orvy::backend
