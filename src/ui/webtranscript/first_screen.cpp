#include "ui/webtranscript/first_screen.h"

#include <algorithm>
#include <cmath>

namespace FirstScreen {

double estimatedRowHeight(const ChatMessage &message, double contentWidth)
{
    const double charactersPerLine = std::max(20.0, contentWidth / averageCharacterWidth);
    const double wrappedLines = std::ceil(double(message.text.size()) / charactersPerLine);
    const double lines = wrappedLines + double(message.text.count(u'\n'));
    return rowOverhead + lines * lineHeight + double(message.attachmentPaths.size()) * attachmentHeight;
}

qsizetype firstRenderedIndex(const QList<ChatMessage> &messages, double viewportHeight, double contentWidth)
{
    const double needed = std::max(0.0, viewportHeight) * filledScreens;
    double filled = 0;
    for (qsizetype index = messages.size() - 1; index > 0; --index) {
        filled += estimatedRowHeight(messages[index], contentWidth);
        if (filled >= needed)
            return index;
    }
    return 0;
}

} // namespace FirstScreen
