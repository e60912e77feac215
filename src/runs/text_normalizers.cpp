#include "runs/text_normalizers.h"

#include "model/message_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace TextNormalizers {

namespace {

const QRegularExpression &whitespaceRun()
{
    static const QRegularExpression pattern(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isAsciiAlphanumeric(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9');
}

} // namespace

QString collapsedWhitespace(const QString &text)
{
    return QString(text).replace(whitespaceRun(), u" "_s).trimmed();
}

QString standardizedDirectoryPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    return QDir::cleanPath(QDir::current().absoluteFilePath(trimmed));
}

QString normalizedPlanFilePath(const QString &text)
{
    const auto isQuote = [](QChar character) { return character == u'`' || character == u'"' || character == u'\''; };
    const QString trimmed = MessageText::trimmedWhere(text.trimmed(), isQuote);
    if (trimmed.startsWith(u"file://"_s)) {
        const QUrl url(trimmed);
        if (url.isValid() && url.isLocalFile())
            return url.toLocalFile();
    }
    return trimmed;
}

std::optional<QString> encodedProjectFolderName(const QString &projectPath)
{
    QString path = projectPath.trimmed();
    if (path.isEmpty())
        return std::nullopt;
    if (path == u"~"_s || path.startsWith(u"~/"_s))
        path = QDir::homePath() + path.mid(1);
    path = QDir::cleanPath(path);
    for (QChar &character : path) {
        if (!isAsciiAlphanumeric(character))
            character = u'-';
    }
    return path.isEmpty() ? u"-"_s : path;
}

QString provisionalThreadTitle(const QString &text)
{
    const QString collapsed = collapsedWhitespace(text);
    if (collapsed.isEmpty())
        return u"New Thread"_s;
    return collapsed.split(u' ', Qt::SkipEmptyParts).mid(0, 5).join(u' ');
}

} // namespace TextNormalizers
