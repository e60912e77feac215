#include "ui/richcontent/provider_marks.h"

#include "ui/richcontent/tinted_svg_icon.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace ProviderMarks {

namespace {

constexpr double visibleShare = 0.88;

AIProvider providerOf(const QString &raw)
{
    return fromRawValue<AIProvider>(raw).value_or(AIProvider::Claude);
}

} // namespace

Mark markFor(AIProvider provider)
{
    switch (provider) {
    case AIProvider::Claude:
        return { u"claude"_s, 1.0, QString() };
    case AIProvider::Kimi:
        return { u"kimi"_s, 0.752, u"Kimi"_s };
    case AIProvider::KimiModal:
        return { u"kimi"_s, 0.752, u"Kimi K3 Modal"_s };
    case AIProvider::Codex:
        return { u"codex"_s, 0.496, u"Codex"_s };
    }
    return { u"claude"_s, 1.0, QString() };
}

QUrl assetUrl(const QString &asset)
{
    return QUrl(u"qrc:/Corvane/Ui/RichContent/providers/"_s + asset + u".svg"_s);
}

QImage providerMarkImage(const QString &asset, double contentScale, int side, const QColor &tint)
{
    return TintedSvgIcon::render(assetUrl(asset), side, visibleShare / contentScale, tint);
}

std::optional<QImage> claudeMarkImage(int side, const QColor &tint)
{
    if (side <= 0 || !QFile::exists(u":/Corvane/Ui/RichContent/providers/claude.svg"_s))
        return std::nullopt;
    return providerMarkImage(u"claude"_s, 1.0, side, tint);
}

} // namespace ProviderMarks

QUrl ProviderMarkInfo::source(const QString &provider) const
{
    return ProviderMarks::assetUrl(ProviderMarks::markFor(ProviderMarks::providerOf(provider)).asset);
}

double ProviderMarkInfo::drawnShare(const QString &provider) const
{
    return ProviderMarks::visibleShare / ProviderMarks::markFor(ProviderMarks::providerOf(provider)).contentScale;
}

QString ProviderMarkInfo::accessibleName(const QString &provider) const
{
    return ProviderMarks::markFor(ProviderMarks::providerOf(provider)).accessibleName;
}
