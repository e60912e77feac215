#include "model/path_text.h"

#include "model/visible_characters.h"

#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace PathText {

QString lastPathComponent(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == "/"_L1)
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString abbreviatingHome(const QString &path, const QString &home)
{
    if (home.isEmpty() || home == u'/')
        return path;
    if (path == home)
        return u"~"_s;
    return path.startsWith(home + u'/') ? u'~' + path.sliced(home.size()) : path;
}

QString pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString fileNameWithinBytes(const QString &name, qsizetype maxBytes)
{
    if (name.size() * 3 <= maxBytes || name.toUtf8().size() <= maxBytes)
        return name;
    QString suffix = u'.' + pathExtension(name);
    qsizetype suffixBytes = suffix.toUtf8().size();
    if (suffix.size() == 1 || suffixBytes > maxBytes / 4) {
        suffix.clear();
        suffixBytes = 0;
    }
    const QStringView stem = QStringView(name).chopped(suffix.size());
    const qsizetype budget = maxBytes - suffixBytes;
    qsizetype kept = 0;
    qsizetype bytes = 0;
    VisibleCharacters::forEach(stem, [&](QStringView character) {
        const qsizetype size = character.toUtf8().size();
        if (bytes + size > budget)
            return false;
        bytes += size;
        kept += character.size();
        return true;
    });
    return stem.first(kept).toString() + suffix;
}

QString encodedClaudeProjectFolderName(const QString &projectPath)
{
    QString path = projectPath.trimmed();
    if (path.isEmpty())
        return {};
    if (path == u"~" || path.startsWith("~/"_L1))
        path = QDir::homePath() + path.sliced(1);
    path = QDir::cleanPath(path);
    for (QChar &c : path) {
        const char16_t code = c.unicode();
        const bool alphanumeric
            = (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9');
        if (!alphanumeric)
            c = u'-';
    }
    return path;
}

bool isFileNameSafeId(const QString &id)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{1,128}"_s));
    return shape.match(id).hasMatch();
}

} // namespace PathText
