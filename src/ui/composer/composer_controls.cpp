#include "ui/composer/composer_controls.h"

#include <algorithm>

double ComposerControls::progressFraction(int completed, int total)
{
    if (total <= 0)
        return 0;
    return std::clamp(double(completed) / double(total), 0.0, 1.0);
}
