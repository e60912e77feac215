#include "ui/terminal/terminal_dock_geometry.h"

#include <algorithm>

double TerminalDockGeometry::resizedPanelHeight(double startHeight, double verticalTranslation)
{
    return std::min(maxPanelHeightValue, std::max(minPanelHeightValue, startHeight - verticalTranslation));
}
