#include "runs/text_normalizers.h"

#include "model/claude_thread_summary.h"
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
    QString trimmed = text.trimmed();
    const auto isQuote = [](QChar character) { return character == u'`' || character == u'"' || character == u'\''; };
    qsizetype begin = 0;
    qsizetype end = trimmed.size();
    while (begin < end && isQuote(trimmed.at(begin)))
        ++begin;
    while (end > begin && isQuote(trimmed.at(end - 1)))
        --end;
    trimmed = trimmed.sliced(begin, end - begin);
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
