#include "markdown/markdown_links.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace MarkdownLinks {

namespace {

// Characters a URL path keeps as they are, besides letters, digits and "-._~"; a fragment also
// keeps "?".
constexpr char pathKeeps[] = "!$&'()*+,;=:@/";
constexpr char fragmentKeeps[] = "!$&'()*+,;=:@/?";

QString percentEncoded(QStringView text, const char *keeps)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toString(), keeps));
}

// The absolute path of a local path as written: "~" is the user's home folder, a relative path
// lies in the project folder. Nothing for a relative path without a project folder.
std::optional<QString> absolutePath(QStringView path, const QString &projectFolder)
{
    if (path == u'~' || path.startsWith("~/"_L1))
        return QDir::cleanPath(QDir::homePath() + path.sliced(1).toString());
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path.toString());
    if (projectFolder.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(projectFolder + u'/' + path.toString());
}

bool startsWithScheme(QStringView text)
{
    if (text.isEmpty() || !((text[0] >= u'a' && text[0] <= u'z') || (text[0] >= u'A' && text[0] <= u'Z')))
        return false;
    for (const QChar c : text.sliced(1)) {
        if (c == u':')
            return true;
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

QString cvFileURL(const QString &absolutePath, QStringView encodedFragment)
{
    QString url = "cv-file://local"_L1 + percentEncoded(absolutePath, pathKeeps);
    if (!encodedFragment.isEmpty())
        url.append(u'#').append(encodedFragment);
    return url;
}

} // namespace

QString linkHref(QStringView target, const QString &projectFolder)
{
    const QStringView trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return u"#"_s;
    for (const QLatin1StringView kept : { "http://"_L1, "https://"_L1, "file://"_L1, "mailto:"_L1 }) {
        if (trimmed.startsWith(kept))
            return trimmed.toString();
    }
    if (startsWithScheme(trimmed))
        return u"#"_s;
    if (trimmed.startsWith(u'#') || trimmed.startsWith(u'?'))
        return trimmed.toString();
    const qsizetype hash = trimmed.indexOf(u'#');
    const QStringView path = hash < 0 ? trimmed : trimmed.first(hash);
    const QStringView fragment = hash < 0 ? QStringView() : trimmed.sliced(hash + 1);
    // An absolute path keeps its spelling; a resolved one is standardised ("." and "..").
    std::optional<QString> absolute
        = path.startsWith(u'/') ? std::optional(path.toString()) : absolutePath(path, projectFolder);
    if (!absolute)
        return trimmed.toString();
    QString href = "file://"_L1 + percentEncoded(*absolute, pathKeeps);
    if (!fragment.isEmpty())
        href += u'#' + percentEncoded(fragment, fragmentKeeps);
    return href;
}

std::optional<QString> resolvedImageSource(QStringView source, const QString &projectFolder)
{
    const QString trimmed = source.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        if (url.scheme().compare("file"_L1, Qt::CaseInsensitive) != 0)
            return trimmed;
        QString path = url.path(QUrl::FullyDecoded);
        if (path.isEmpty())
            return std::nullopt;
        return cvFileURL(QDir::cleanPath(path), url.fragment(QUrl::FullyEncoded));
    }
    const std::optional<QString> path = absolutePath(trimmed, projectFolder);
    if (!path)
        return std::nullopt;
    return cvFileURL(*path, {});
}

bool isPageImageSource(QStringView resolvedSource)
{
    return resolvedSource.startsWith("cv-file:"_L1, Qt::CaseInsensitive)
        || resolvedSource.startsWith("data:"_L1, Qt::CaseInsensitive);
}

} // namespace MarkdownLinks
