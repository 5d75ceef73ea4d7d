/*
 * Splits a width into equal card columns by integer division.
 */
#include "core/pages/card_grid_metrics.h"

#include <algorithm>

namespace orvy {

CardGridMetrics CardGridMetrics::forWidth(int width, int maxColumns)
{
    CardGridMetrics metrics;
    const int available = std::max(0, width);
    metrics.columns = std::clamp(available / kMinCardWidth, 1, std::max(1, maxColumns));
    // Width 1000 gives 3 columns: (1000 - 32) / 3 = 322, remainder dropped.
    metrics.cardWidth
        = std::max(0, (available - kSpacing * (metrics.columns - 1)) / metrics.columns);
    return metrics;
}

} // namespace orvy
