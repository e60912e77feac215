#include "ui/terrain/terrain_page_document.h"

#include "model/usage_token_terrain_payload.h"
#include "ui/webtranscript/page_template.h"

#include <QCryptographicHash>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace TerrainPageDocument {

namespace {

struct PageTexts {
    PageTemplate::SlottedText page;
    QString script;
    QString scriptHash; // the content policy's source of the script: 'sha256-<base64>'
};

const PageTexts &pageTexts()
{
    static const PageTexts texts = [] {
        PageTexts made{ PageTemplate::slotted(PageTemplate::resourceText(u":/corvane/terrain/terrain_page.html"_s)),
            PageTemplate::resourceText(u":/corvane/terrain/terrain_page.js"_s), {} };
        made.scriptHash = "'sha256-"_L1
            + QString::fromLatin1(QCryptographicHash::hash(made.script.toUtf8(), QCryptographicHash::Sha256).toBase64())
            + u'\'';
        return made;
    }();
    return texts;
}

} // namespace

QString scriptSafe(QStringView json)
{
    QString safe = json.toString();
    safe.replace(u'<', "\\u003c"_L1);
    return safe;
}

QString html(QStringView peaksJson)
{
    const PageTexts &texts = pageTexts();
    const QString hud = QString::fromUtf8(
        QJsonDocument(UsageTokenTerrainHudPayload::standard().toJson()).toJson(QJsonDocument::Compact));
    QString out;
    PageTemplate::appendSlotted(out, texts.page,
        {
            { u"script-hash"_s, texts.scriptHash },
            { u"terrain-data"_s, scriptSafe(peaksJson) },
            { u"terrain-hud-data"_s, scriptSafe(hud) },
            { u"terrain-script"_s, texts.script },
        });
    return out;
}

} // namespace TerrainPageDocument
