#include "ui/composer/composer_metrics.h"

#include <algorithm>
#include <cmath>

namespace ComposerMetrics {

double textViewHeight(double contentHeight, double linesHeight)
{
    const double insets = 2 * verticalInset;
    const double ceiling = std::max(minimumHeight, std::ceil(linesHeight + insets));
    const double content = std::max(minimumHeight, std::ceil(contentHeight + insets));
    return std::min(ceiling, content);
}

} // namespace ComposerMetrics
