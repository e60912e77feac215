#include "model/text_normalizers.h"

#include "model/claude_thread_summary.h"
#include "model/message_text.h"
#include "model/plain_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace TextNormalizers {

QString collapsedWhitespace(const QString &text)
{
    return PlainText::collapseWhitespace(text).trimmed();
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

QString provisionalThreadTitle(const QString &text)
{
    const QString title = ::provisionalThreadTitle(text);
    return title.isEmpty() ? u"New Thread"_s : title;
}

} // namespace TextNormalizers
