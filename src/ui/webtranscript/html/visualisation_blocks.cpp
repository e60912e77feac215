#include "ui/webtranscript/html/visualisation_blocks.h"

#include <QByteArray>

#include <array>

using namespace Qt::StringLiterals;

namespace VisualisationBlocks {

namespace {

quint64 fnv1a(const QByteArray &bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The position just after the first start tag `<name>` or `<name ...>` (any case), or -1. A longer
// tag that begins with the name ("<header>") does not count.
qsizetype afterStartTag(QStringView html, QLatin1StringView name)
{
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const qsizetype nameEnd = at + 1 + name.size();
        if (nameEnd > html.size() || html.mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (nameEnd < html.size()) {
            const QChar next = html[nameEnd];
            if (next != u'>' && next != u'/' && !next.isSpace())
                continue;
        }
        const qsizetype close = html.indexOf(u'>', nameEnd);
        return close < 0 ? -1 : close + 1;
    }
    return -1;
}

} // namespace

bool isVisualizationLanguage(QStringView fenceInfo)
{
    qsizetype start = 0;
    while (start < fenceInfo.size() && (fenceInfo[start] == u' ' || fenceInfo[start] == u'\t'))
        ++start;
    qsizetype end = start;
    while (end < fenceInfo.size() && fenceInfo[end] != u' ' && fenceInfo[end] != u'\t')
        ++end;
    const QString word = fenceInfo.mid(start, end - start).toString().toLower();
    static constexpr std::array tags
        = { "corvane-viz"_L1, "cv-viz"_L1, "viz"_L1, "visualization"_L1, "visualisation"_L1 };
    return std::ranges::find(tags, word) != tags.end();
}

QString visualizationKey(QStringView source, int index, bool complete)
{
    if (!complete)
        return QString::number(index) + "-open"_L1;
    return QString::number(index) + u'-' + QString::number(fnv1a(source.toUtf8()), 16);
}

QString visualizationFigureHTML(QStringView source, int index, bool complete)
{
    // Neither value needs escaping: the key is digits, "-", hex digits or "open", and base64 is
    // letters, digits, "+", "/" and "=".
    QString html = "<figure class=\"cv-viz\" data-cv-viz-key=\""_L1 + visualizationKey(source, index, complete)
        + "\" data-cv-viz-src=\""_L1 + QString::fromLatin1(source.toUtf8().toBase64()) + u'"';
    if (!complete)
        html += " data-cv-viz-open=\"1\""_L1;
    html += "><div class=\"cv-viz-skeleton\" aria-hidden=\"true\">"_L1;
    for (int bar = 0; bar < 7; ++bar)
        html += "<span></span>"_L1;
    html += "</div><figcaption class=\"cv-viz-status\">Drawing visualization</figcaption></figure>"_L1;
    return html;
}

QString frameContentPolicy()
{
    return u"default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; "
           "font-src data:"_s;
}

QString frameDocument(QStringView source, QStringView styles, QStringView script)
{
    // The policy is in force from the first element on; everything the source writes after it is
    // confined. A doctype first keeps the frame out of quirks mode (the source's own doctype, later,
    // is then ignored).
    QString document
        = "<!DOCTYPE html><meta http-equiv=\"Content-Security-Policy\" content=\""_L1 + frameContentPolicy() + "\">"_L1;
    QString prelude = u"<meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
                      "initial-scale=1\"><style>"_s;
    prelude.append(styles).append("</style><script>"_L1).append(script).append("</script>"_L1);
    qsizetype at = afterStartTag(source, "head"_L1);
    if (at < 0)
        at = afterStartTag(source, "html"_L1);
    if (at < 0)
        return document.append("<html><head>"_L1)
            .append(prelude)
            .append("</head><body>"_L1)
            .append(source)
            .append("</body></html>"_L1);
    return document.append(source.first(at)).append(prelude).append(source.sliced(at));
}

} // namespace VisualisationBlocks
