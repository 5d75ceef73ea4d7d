#pragma once

#include <QString>

namespace orvy::backend {

// Sizes and speeds as people read them ("3.4 MB", "12.0 MB/s").
QString formatBytes(qint64 bytes);
QString formatSpeed(double bytesPerSecond);

} // namespace orvy::backend
