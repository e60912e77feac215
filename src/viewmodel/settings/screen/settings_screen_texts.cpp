#include "viewmodel/settings/screen/settings_screen_texts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace SettingsScreenTexts {

QList<int> threadVisibilityOptions(const QList<int> &presets, int current)
{
    QList<int> values = presets;
    values.append(std::max(current, 0));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    QList<int> options;
    for (int value : values)
        if (value > 0)
            options.append(value);
    if (values.contains(0))
        options.append(0);
    return options;
}

QString ageText(int days)
{
    if (days <= 0)
        return u"All history"_s;
    return u"Last %1 days"_s.arg(days);
}

QString countText(int count)
{
    if (count <= 0)
        return u"No limit"_s;
    return QString::number(count);
}

QString volumeText(double volume)
{
    if (!std::isfinite(volume))
        volume = 0;
    return QString::number(std::lround(volume * 100)) + u'%';
}

QString appVersionText(const std::optional<QString> &version, const std::optional<QString> &build)
{
    const auto orFallback = [](const std::optional<QString> &text, const QString &fallback) {
        return text && !text->trimmed().isEmpty() ? *text : fallback;
    };
    return u"%1 (%2)"_s.arg(orFallback(version, u"0.0"_s), orFallback(build, u"0"_s));
}

QString starfieldDetail(const QString &storedIntensity)
{
    if (storedIntensity == "dense"_L1)
        return u"More stars, one extra depth layer."_s;
    if (storedIntensity == "hyperspace"_L1)
        return u"Long streaks, faster jump, faint nebula."_s;
    if (storedIntensity == "supernova"_L1)
        return u"Everything at once, with a glowing core."_s;
    return u"The original sparse starfield."_s;
}

bool isMoreOpaqueGlass(const QString &storedAmount)
{
    return storedAmount == "moreOpaque"_L1;
}

QString glassAmountFor(bool moreOpaque)
{
    return moreOpaque ? u"moreOpaque"_s : u"standard"_s;
}

bool canConnectKey(const QString &draft)
{
    return !draft.trimmed().isEmpty();
}

} // namespace SettingsScreenTexts
