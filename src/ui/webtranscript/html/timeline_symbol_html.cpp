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
    // Made once from the once-made pictures: every timeline row shares its symbol's span.
    static const QHash<QString, QString> spans = [] {
        QHash<QString, QString> made;
        const QHash<QString, QString> &urls = PageImages::timelineSymbolImageURLs();
        for (auto it = urls.cbegin(); it != urls.cend(); ++it)
            made.insert(it.key(), symbolSpanHTML(*it));
        return made;
    }();
    return spans.value(symbolName);
}

} // namespace TimelineSymbolHtml
