#include "ui/webtranscript/html/page_image_source.h"

#include "runs/path_names.h"
#include "ui/webtranscript/html/html_escaping.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace PageImageSource {

namespace {

std::optional<QString> fileSchemeURL(const QString &standardizedPath, const QString &fragment)
{
    QUrl url;
    url.setScheme(u"cv-file"_s);
    url.setHost(u"local"_s);
    url.setPath(standardizedPath, QUrl::DecodedMode);
    if (!fragment.isEmpty())
        url.setFragment(fragment, QUrl::DecodedMode);
    if (!url.isValid())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<QString> resolvedImageSource(const QString &source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.scheme().isEmpty()) {
        const QString scheme = parsed.scheme().toLower();
        if (scheme != "file"_L1)
            return trimmed;
        return fileSchemeURL(QDir::cleanPath(parsed.path(QUrl::FullyDecoded)), parsed.fragment(QUrl::FullyDecoded));
    }
    QString path = PathNames::expandingTilde(trimmed);
    if (!path.startsWith(u'/'))
        path = QDir::currentPath() + u'/' + path;
    path = QDir::cleanPath(path);
    if (auto url = fileSchemeURL(path, {}))
        return url;
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString hideImagesIfDisabled(const QString &text, bool showImages)
{
    if (showImages || !text.contains("!["_L1))
        return text;
    static const QRegularExpression image(
        u"!\\[([^\\]]*)\\]\\(([^)\\s]+)(?:\\s+\"[^\"]*\")?\\)"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : image.globalMatch(text)) {
        out += QStringView(text).sliced(last, match.capturedStart() - last);
        out += HtmlEscaping::imagePlaceholderText({ match.captured(0), match.captured(1), match.captured(2) });
        last = match.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

} // namespace PageImageSource
