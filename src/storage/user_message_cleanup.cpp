#include "storage/user_message_cleanup.h"

#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/prompt_literals.h"
#include "model/transcript_markup.h"
#include "storage/detail/transcript_text.h"

#include <QRegularExpression>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The text after the first case-insensitive occurrence of marker, trimmed; empty when absent.
QString trimmedTextAfter(const QString &text, QLatin1StringView marker)
{
    const qsizetype found = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (found < 0)
        return {};
    return text.mid(found + marker.size()).trimmed();
}

} // namespace

namespace ClaudeStorageService {

bool isInjectedContextMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith("<environment_context>"_L1) || trimmed.startsWith("<permissions instructions>"_L1)
        || trimmed.startsWith("<skill>"_L1) || trimmed.startsWith("<turn_aborted>"_L1);
}

QString userMessageDisplayText(const QString &storedText)
{
    QString text = storedText.trimmed();

    if (const qsizetype handoff = text.lastIndexOf(PromptLiterals::handoffClose); handoff >= 0) {
        QString after = text.mid(handoff + PromptLiterals::handoffClose.size()).trimmed();
        if (!after.isEmpty())
            text = std::move(after);
    }
    text = stripGauntletWrapper(text);
    text = TranscriptMarkup::cleanCodexUserMessageText(text);
    if (text.isEmpty())
        return {};

    if (PlainText::lowerCasedContainsAny(
            text, { PromptLiterals::legacyPermissionPreambleMarker, PromptLiterals::selectedSkillsMarker })) {
        QString request = trimmedTextAfter(text, PromptLiterals::userRequestMarker);
        if (!request.isEmpty())
            return request;
    }
    return text;
}

AttachedFilesSplit splitAttachedFiles(const QString &text)
{
    const qsizetype found = text.indexOf(PromptLiterals::attachedFilesHeader);
    if (found < 0)
        return { text, {} };
    AttachedFilesSplit split{ text.left(found), {} };
    const QStringView list = QStringView(text).sliced(found + PromptLiterals::attachedFilesHeader.size());
    for (const QStringView piece : list.split(u'\n')) {
        const QStringView path = piece.trimmed();
        if (!path.isEmpty())
            split.paths.append(path.toString());
    }
    return split;
}

QList<ChatMessage::SelectedSkill> transcriptSelectedSkills(const QString &storedText)
{
    const QString text = storedText.trimmed();
    if (text.isEmpty() || !text.contains(PromptLiterals::selectedSkillsMarker, Qt::CaseInsensitive))
        return {};
    const QStringList names = selectedSkillNames(text);
    if (names.isEmpty())
        return {};
    const QHash<QString, QString> slugs = skillSlugsByName(text);
    QList<ChatMessage::SelectedSkill> skills;
    QSet<QString> ids;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString displayName = names[i].trimmed();
        if (displayName.isEmpty())
            continue;
        QString slug = slugs.value(MessageText::normalizedComparisonText(displayName), skillSlug(displayName));
        if (slug.isEmpty())
            slug = u"skill-"_s + QString::number(i);
        QString id = u"transcript-selected-skill-"_s + slug;
        if (ids.contains(id))
            id += u'-' + QString::number(i);
        ids.insert(id);
        skills.append({ id, slug, displayName });
    }
    return skills;
}

QStringList selectedSkillNames(const QString &text)
{
    const qsizetype found = text.indexOf(PromptLiterals::selectedSkillsMarker, 0, Qt::CaseInsensitive);
    if (found < 0)
        return {};
    QStringView line = QStringView(text).sliced(found + PromptLiterals::selectedSkillsMarker.size());
    if (const qsizetype end = line.indexOf(u'\n'); end >= 0)
        line = line.first(end);
    line = line.trimmed();
    if (line.endsWith(u'.'))
        line = line.chopped(1).trimmed();

    QStringList candidates;
    for (const QStringView piece : line.split(u',', Qt::SkipEmptyParts)) {
        if (const QStringView name = piece.trimmed(); !name.isEmpty())
            candidates.append(name.toString());
    }
    if (candidates.isEmpty()) {
        for (const QStringView rawLine : PlainText::splitLines(text, PlainText::CrLf::TwoBreaks)) {
            const QStringView trimmedLine = rawLine.trimmed();
            if (!trimmedLine.toString().toLower().startsWith(PromptLiterals::skillLinePrefix))
                continue;
            if (const QStringView name = trimmedLine.sliced(PromptLiterals::skillLinePrefix.size()).trimmed();
                !name.isEmpty())
                candidates.append(name.toString());
        }
    }

    QStringList names;
    QStringList seenKeys;
    for (const QString &name : candidates) {
        const QString key = MessageText::normalizedComparisonText(name);
        if (key.isEmpty() || seenKeys.contains(key))
            continue;
        seenKeys.append(key);
        names.append(name);
    }
    return names;
}

QHash<QString, QString> skillSlugsByName(const QString &text)
{
    const QString requestMarker = QString(PromptLiterals::userRequestMarker).toLower();
    QHash<QString, QString> slugs;
    std::optional<QString> currentKey;
    for (const QStringView rawLine : PlainText::splitLines(text, PlainText::CrLf::TwoBreaks)) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const QString lowered = line.toString().toLower();
        if (lowered.startsWith(requestMarker))
            break;
        if (lowered.startsWith(PromptLiterals::skillLinePrefix)) {
            currentKey = MessageText::normalizedComparisonText(line.sliced(PromptLiterals::skillLinePrefix.size()));
            continue;
        }
        if (currentKey && !currentKey->isEmpty() && lowered.startsWith(PromptLiterals::skillFrontMatterNamePrefix)) {
            const QString slug = skillSlug(line.sliced(PromptLiterals::skillFrontMatterNamePrefix.size()).toString());
            if (!slug.isEmpty() && !slugs.contains(*currentKey))
                slugs.insert(*currentKey, slug);
        }
    }
    return slugs;
}

QString skillSlug(const QString &name)
{
    static const QRegularExpression separators(u"[^a-z0-9]+"_s);
    QString slug = name.trimmed().toLower();
    slug.replace(separators, u"-"_s);
    qsizetype begin = 0;
    qsizetype end = slug.size();
    while (begin < end && slug[begin] == u'-')
        ++begin;
    while (end > begin && slug[end - 1] == u'-')
        --end;
    return slug.sliced(begin, end - begin);
}

QString stripGauntletWrapper(const QString &text)
{
    if (!text.contains(PromptLiterals::gauntletOpen))
        return text;
    const qsizetype close = text.indexOf(PromptLiterals::gauntletClose);
    if (close < 0)
        return text;
    const QString after = text.mid(close + PromptLiterals::gauntletClose.size()).trimmed();
    if (!after.startsWith(PromptLiterals::gauntletGoalMarker, Qt::CaseInsensitive))
        return text;
    return after.mid(PromptLiterals::gauntletGoalMarker.size()).trimmed();
}

} // namespace ClaudeStorageService
