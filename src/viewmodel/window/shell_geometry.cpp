#include "viewmodel/window/shell_geometry.h"

#include "model/context_key.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ShellGeometry {

double dockedSidebarWidth(double storedWidth)
{
    return std::clamp(storedWidth, chatSidebarMinimumWidth, chatSidebarMaximumWidth);
}

double chatSidebarDragWidth(double startWidth, double translation)
{
    const double width = startWidth + translation;
    if (width <= chatSidebarMinimumWidth)
        return chatSidebarMinimumWidth;
    return std::round(std::min(width, chatSidebarMaximumWidth));
}

double diffPanelDragWidth(double startWidth, double translation)
{
    return std::min(diffPanelMaximumWidth, std::max(diffPanelMinimumWidth, startWidth - translation));
}

QString terminalContextKey(bool inThreadsSection, const QString &selectedThreadID, const QString &composingContextID)
{
    if (!inThreadsSection)
        return {};
    if (!selectedThreadID.isEmpty())
        return ContextKey::ofThread(selectedThreadID);
    if (!composingContextID.isEmpty())
        return ContextKey::ofDraft(composingContextID);
    return {};
}

QString updateButtonHelp(const QString &latestVersion)
{
    if (latestVersion.isEmpty())
        return u"Install update"_s;
    return u"Install update "_s + latestVersion;
}

} // namespace ShellGeometry
