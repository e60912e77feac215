#include "ui/webtranscript/html/html_escaping.h"

using namespace Qt::StringLiterals;

namespace HtmlEscaping {

QString escapeHTML(QStringView text)
{
    qsizetype extra = 0;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            extra += 4;
            break;
        case u'<':
        case u'>':
            extra += 3;
            break;
        case u'"':
            extra += 5;
            break;
        case u'\'':
            extra += 4;
            break;
        default:
            break;
        }
    }
    if (extra == 0)
        return text.toString();
    QString out;
    out.reserve(text.size() + extra);
    appendEscapedHTML(out, text);
    return out;
}

void appendEscapedHTML(QString &out, QStringView text)
{
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1StringView entity;
        switch (text[i].unicode()) {
        case u'&':
            entity = "&amp;"_L1;
            break;
        case u'<':
            entity = "&lt;"_L1;
            break;
        case u'>':
            entity = "&gt;"_L1;
            break;
        case u'"':
            entity = "&quot;"_L1;
            break;
        case u'\'':
            entity = "&#39;"_L1;
            break;
        default:
            continue;
        }
        out.append(text.mid(copied, i - copied));
        out.append(entity);
        copied = i + 1;
    }
    out.append(text.mid(copied));
}

static QString capture(const QStringList &captures, qsizetype index)
{
    return index < captures.size() ? captures.at(index) : QString();
}

QString strongEmphasisHTML(const QStringList &captures)
{
    QString html;
    appendStrongEmphasisHTML(html, capture(captures, 1));
    return html;
}

QString emphasisHTML(const QStringList &captures)
{
    QString html;
    appendEmphasisHTML(html, capture(captures, 1));
    return html;
}

void appendStrongEmphasisHTML(QString &out, QStringView text)
{
    out += "<strong>"_L1;
    out += text;
    out += "</strong>"_L1;
}

void appendEmphasisHTML(QString &out, QStringView text)
{
    out += "<em>"_L1;
    out += text;
    out += "</em>"_L1;
}

QString imagePlaceholderText(const QStringList &captures)
{
    QString name = imageSourceName(capture(captures, 2));
    if (name.isEmpty())
        name = u"image"_s;
    return "[Image: "_L1 + name + u']';
}

} // namespace HtmlEscaping
