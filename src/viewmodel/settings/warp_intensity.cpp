#include "viewmodel/settings/warp_intensity.h"

#include "platform/preferences.h"

using namespace Qt::StringLiterals;

namespace NewChatWarp {

std::optional<NewChatWarpIntensity> intensityFromRawValue(const QString &raw)
{
    for (NewChatWarpIntensity intensity : { NewChatWarpIntensity::Classic, NewChatWarpIntensity::Dense,
             NewChatWarpIntensity::Hyperspace, NewChatWarpIntensity::Supernova }) {
        if (rawValue(intensity) == raw)
            return intensity;
    }
    return std::nullopt;
}

QString rawValue(NewChatWarpIntensity intensity)
{
    switch (intensity) {
    case NewChatWarpIntensity::Classic:
        return u"classic"_s;
    case NewChatWarpIntensity::Dense:
        return u"dense"_s;
    case NewChatWarpIntensity::Hyperspace:
        return u"hyperspace"_s;
    case NewChatWarpIntensity::Supernova:
        return u"supernova"_s;
    }
    return u"classic"_s;
}

NewChatWarpIntensity storedIntensity()
{
    return intensityFromRawValue(Preferences::instance().value(Preferences::warpIntensity))
        .value_or(NewChatWarpIntensity::Classic);
}

} // namespace NewChatWarp
