#include "messages/chat_preview_images.h"

#include "messages/chat_attachment_image_cache.h"
#include "model/model_names.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ChatPreviewImages {

namespace {

const QList<QRegularExpression> &referencePatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        const QStringList sources{
            uR"(<image\b[^>]*\bpath\s*=\s*["']([^"']+)["'][^>]*>)"_s,
            uR"(!\[[^\]]*\]\(\s*<([^>]+)>\s*\))"_s,
            uR"(!\[[^\]]*\]\(\s*((?:[^()<>\n]|\([^()\n]*\))+)\s*\))"_s,
            uR"(^##\s+[^\n]+:\s+((?:/|file://)[^\n]+)\s*$)"_s,
        };
        QList<QRegularExpression> compiled;
        for (const QString &source : sources) {
            QRegularExpression expression(
                source, QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
            if (expression.isValid())
                compiled.append(expression);
        }
        return compiled;
    }();
    return patterns;
}

} // namespace

QStringList imageReferenceCandidates(const QString &text)
{
    struct Found {
        qsizetype position;
        QString reference;
    };
    QList<Found> found;
    for (const QRegularExpression &pattern : referencePatterns()) {
        for (auto matches = pattern.globalMatch(text); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            if (match.capturedStart(1) >= 0)
                found.append({ match.capturedStart(0), match.captured(1) });
        }
    }
    std::ranges::stable_sort(found, {}, &Found::position);
    QStringList references;
    for (const Found &item : std::as_const(found))
        references.append(item.reference);
    return references;
}

std::optional<QString> normalizedImagePath(const QString &reference, const QString &projectPath)
{
    static const QRegularExpression quotedTitle(uR"(\s+["'][^"']*["']\s*$)"_s);
    QString text = reference.trimmed();
    if (const auto title = quotedTitle.match(text); title.hasMatch())
        text = text.left(title.capturedStart(0));
    QString path;
    if (text.startsWith(u"file://"_s)) {
        const QUrl url(text);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        path = url.toLocalFile();
    } else {
        if (text.contains(u"://"_s) || text.startsWith(u"data:"_s))
            return std::nullopt;
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        path = decoded.isEmpty() ? text : decoded;
        if (path.startsWith(u"~/"_s)) {
            path = QDir::homePath() + path.mid(1);
        } else if (!path.startsWith(u'/')) {
            if (projectPath.isEmpty())
                return std::nullopt;
            path = QDir(projectPath).filePath(path);
        }
    }
    if (path.isEmpty() || !ChatAttachmentImageCache::isImageFilePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

QStringList uniquedPreservingOrder(const QStringList &texts)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &text : texts) {
        if (!seen.contains(text)) {
            seen.insert(text);
            unique.append(text);
        }
    }
    return unique;
}

QStringList extractMessageImagePaths(const QList<ChatMessage> &messages, const QString &projectPath)
{
    QStringList paths;
    for (const ChatMessage &message : messages) {
        QStringList references = message.attachmentPaths;
        const AgentRunRecord *run = message.agentRun();
        references.append(imageReferenceCandidates(run ? run->finalSummary : message.text));
        for (const QString &reference : std::as_const(references)) {
            if (const auto path = normalizedImagePath(reference, projectPath))
                paths.append(*path);
        }
    }
    return uniquedPreservingOrder(paths);
}

} // namespace ChatPreviewImages

std::optional<AIProvider> providerForMessage(const ChatMessage &message)
{
    if (const AgentRunRecord *run = message.agentRun(); run && run->modelProvider)
        return run->modelProvider;
    if (!message.modelLabel)
        return std::nullopt;
    return ModelNames::providerOfLabel(*message.modelLabel);
}
