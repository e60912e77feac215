#include "ui/webtranscript/html/html_escaping.h"

#include <QFileInfo>
#include <QUrl>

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
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += "&amp;"_L1;
            break;
        case u'<':
            out += "&lt;"_L1;
            break;
        case u'>':
            out += "&gt;"_L1;
            break;
        case u'"':
            out += "&quot;"_L1;
            break;
        case u'\'':
            out += "&#39;"_L1;
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

static QString capture(const QStringList &captures, qsizetype index)
{
    return index < captures.size() ? captures.at(index) : QString();
}

QString strongEmphasisHTML(const QStringList &captures)
{
    return "<strong>"_L1 + capture(captures, 1) + "</strong>"_L1;
}

QString emphasisHTML(const QStringList &captures)
{
    return "<em>"_L1 + capture(captures, 1) + "</em>"_L1;
}

QString imagePlaceholderText(const QStringList &captures)
{
    const QString source = capture(captures, 2).trimmed();
    QString name;
    const QUrl url(source, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        name = url.fileName();
    else
        name = QFileInfo(source).fileName();
    if (name.isEmpty())
        name = u"image"_s;
    return "[Image: "_L1 + name + u']';
}

} // namespace HtmlEscaping
