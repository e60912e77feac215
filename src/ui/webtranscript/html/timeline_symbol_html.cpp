#include "ui/webtranscript/html/timeline_symbol_html.h"

#include "ui/webtranscript/html/page_images.h"

using namespace Qt::StringLiterals;

namespace TimelineSymbolHtml {

QString symbolSpanHTML(const QString &dataURL)
{
    return "<span class=\"timeline-symbol\" style=\"--cv-symbol-mask: url("_L1 + dataURL
        + ");\" aria-hidden=\"true\"></span>"_L1;
}

QString timelineSymbolHTML(const QString &symbolName)
{
    const QHash<QString, QString> &urls = PageImages::timelineSymbolImageURLs();
    const auto url = urls.constFind(symbolName);
    return url == urls.cend() ? QString() : symbolSpanHTML(*url);
}

} // namespace TimelineSymbolHtml
