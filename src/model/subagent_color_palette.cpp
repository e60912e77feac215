#include "model/subagent_color_palette.h"

const QList<RgbaColor> &subagentColorPalette()
{
    using namespace StandardColors;
    static const QList<RgbaColor> palette{
        blue,
        purple,
        orange,
        green,
        pink,
        cyan,
        yellow,
        mint,
        indigo,
        teal,
        red,
        brown,
        RgbaColor::fromHsb(0.55, 0.7, 0.9),
        RgbaColor::fromHsb(0.08, 0.8, 0.9),
        RgbaColor::fromHsb(0.75, 0.6, 0.8),
    };
    return palette;
}

RgbaColor subagentColor(std::optional<qint64> colorIndex)
{
    const QList<RgbaColor> &palette = subagentColorPalette();
    const qint64 count = palette.size();
    const qint64 index = ((colorIndex.value_or(0) % count) + count) % count;
    return palette.at(index);
}
