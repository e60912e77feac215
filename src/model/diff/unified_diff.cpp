#include "model/diff/unified_diff.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace UnifiedDiff {

namespace {

constexpr qint64 maximumHeaderNumber = std::numeric_limits<qint32>::max();

std::optional<qint64> headerNumber(QStringView digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value > maximumHeaderNumber)
        return std::nullopt;
    return value;
}

bool beginsHunk(const QString &line)
{
    return line.startsWith("@@"_L1);
}

bool isChange(HunkLineKind kind)
{
    return kind == HunkLineKind::Addition || kind == HunkLineKind::Deletion;
}

bool countsOnOldSide(HunkLineKind kind)
{
    return kind == HunkLineKind::Context || kind == HunkLineKind::Deletion;
}

bool countsOnNewSide(HunkLineKind kind)
{
    return kind == HunkLineKind::Context || kind == HunkLineKind::Addition;
}

bool isNoNewlineMarker(const QString &line)
{
    return line.startsWith(u'\\');
}

// One past the last line that belongs to the hunk itself: its last context or changed line and a
// "\ No newline at end of file" marker right after it. Later lines (an empty last piece, the file
// header of a following diff) must not be copied into a patch, where git would read them as a
// second, broken patch.
qsizetype hunkLinesEnd(const QStringList &bodyLines, const QList<HunkLineKind> &kinds)
{
    qsizetype end = kinds.size();
    while (end > 0 && kinds[end - 1] == HunkLineKind::Other)
        --end;
    if (end > 0 && end < bodyLines.size() && isNoNewlineMarker(bodyLines[end]))
        ++end;
    return end;
}

QString decimal(qint64 value)
{
    return QString::number(value);
}

GitDiffLine makeRow(qsizetype number, GitDiffLine::Kind kind, std::optional<qint64> oldLine,
    std::optional<qint64> newLine, QString text, std::optional<QString> patchID)
{
    return GitDiffLine{ decimal(number), kind, oldLine, newLine, std::move(text), std::move(patchID) };
}

} // namespace

QString repositoryRelativePath(const QString &filePath, const QString &repositoryRoot)
{
    const QString trimmed = filePath.trimmed();
    if (trimmed.isEmpty())
        return filePath;

    const QString rootPath = QDir::cleanPath(QFileInfo(repositoryRoot).absoluteFilePath());
    const QString rootPrefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';

    QString expanded = trimmed;
    if (expanded == "~"_L1)
        expanded = QDir::homePath();
    else if (expanded.startsWith("~/"_L1))
        expanded = QDir::homePath() + expanded.mid(1);

    const bool isAbsolute = expanded.startsWith(u'/');
    const QString candidate = QDir::cleanPath(isAbsolute ? expanded : rootPrefix + expanded);
    if (candidate == rootPath)
        return u"."_s;
    if (candidate.startsWith(rootPrefix))
        return candidate.mid(rootPrefix.size());
    return isAbsolute ? candidate : expanded;
}

std::optional<HunkHeader> parseHunkHeader(const QString &line)
{
    static const QRegularExpression expression(u"@@ -(\\d+)(?:,(\\d+))? \\+(\\d+)(?:,(\\d+))? @@"_s);
    if (!beginsHunk(line) || !expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const auto oldStart = headerNumber(match.capturedView(1));
    const auto newStart = headerNumber(match.capturedView(3));
    if (!oldStart || !newStart)
        return std::nullopt;
    const auto count = [&match](int group) {
        const auto value = match.hasCaptured(group) ? headerNumber(match.capturedView(group)) : std::nullopt;
        return value ? std::max<qint64>(*value, 0) : 1;
    };
    return HunkHeader{ *oldStart, count(2), *newStart, count(4) };
}

QList<HunkLineKind> classifyHunkBody(const QStringList &bodyLines, const HunkHeader &header)
{
    QList<HunkLineKind> kinds;
    kinds.reserve(bodyLines.size());
    qint64 oldRemaining = header.oldCount;
    qint64 newRemaining = header.newCount;
    for (const QString &line : bodyLines) {
        HunkLineKind kind = HunkLineKind::Other;
        if (line.startsWith(u'+'))
            kind = line.startsWith("+++"_L1) && newRemaining <= 0 ? HunkLineKind::Other : HunkLineKind::Addition;
        else if (line.startsWith(u'-'))
            kind = line.startsWith("---"_L1) && oldRemaining <= 0 ? HunkLineKind::Other : HunkLineKind::Deletion;
        else if (line.startsWith(u' '))
            kind = HunkLineKind::Context;
        oldRemaining -= countsOnOldSide(kind);
        newRemaining -= countsOnNewSide(kind);
        kinds.append(kind);
    }
    return kinds;
}

namespace {

// The old and new line numbers at a body index, moved forward only, so that walking the blocks of
// a hunk in order counts each body line once.
struct LineCursor {
    qsizetype index = 0;
    qint64 oldLine = 0;
    qint64 newLine = 0;

    void advanceTo(qsizetype target, const QList<HunkLineKind> &kinds)
    {
        for (; index < target; ++index) {
            oldLine += countsOnOldSide(kinds[index]);
            newLine += countsOnNewSide(kinds[index]);
        }
    }
};

// What every block patch of one hunk shares.
struct HunkPatchContext {
    const QString &fileHeaderText; // the file-header lines, each ended by a line feed
    const QStringList &bodyLines;
    const QList<HunkLineKind> &kinds;
    qsizetype linesEnd; // hunkLinesEnd of the body
};

std::optional<QString> blockPatch(
    const HunkPatchContext &hunk, qsizetype blockStart, qsizetype blockEnd, qsizetype contextSize, LineCursor &cursor)
{
    const QList<HunkLineKind> &kinds = hunk.kinds;
    // The window takes up to contextSize lines on each side but stops short of another block's
    // changed lines: a patch that carried them would stage or revert part of a block the user did
    // not pick, and the same patch must serve both directions, where those lines read differently.
    qsizetype windowStart = std::max<qsizetype>(blockStart - contextSize, 0);
    for (qsizetype index = blockStart - 1; index >= windowStart; --index) {
        if (isChange(kinds[index])) {
            windowStart = index + 1;
            break;
        }
    }
    qsizetype windowEnd = std::min(blockEnd + contextSize, hunk.linesEnd - 1);
    for (qsizetype index = blockEnd + 1; index <= windowEnd; ++index) {
        if (isChange(kinds[index])) {
            windowEnd = index - 1;
            break;
        }
    }
    if (windowEnd < windowStart)
        return std::nullopt;

    cursor.advanceTo(windowStart, kinds);
    qint64 oldCount = 0;
    qint64 newCount = 0;
    for (qsizetype index = windowStart; index <= windowEnd; ++index) {
        oldCount += countsOnOldSide(kinds[index]);
        newCount += countsOnNewSide(kinds[index]);
    }

    QString patch = hunk.fileHeaderText;
    patch += u"@@ -%1,%2 +%3,%4 @@\n"_s.arg(cursor.oldLine).arg(oldCount).arg(cursor.newLine).arg(newCount);
    for (qsizetype index = windowStart; index <= windowEnd; ++index) {
        patch += hunk.bodyLines[index];
        patch += u'\n';
    }
    return patch;
}

QString headerText(const QStringList &fileHeaderLines)
{
    QString text;
    for (const QString &line : fileHeaderLines) {
        text += line;
        text += u'\n';
    }
    return text;
}

} // namespace

std::optional<QString> buildBlockPatch(const QStringList &fileHeaderLines, const HunkHeader &header,
    const QStringList &bodyLines, const QList<HunkLineKind> &kinds, qsizetype blockStart, qsizetype blockEnd,
    qsizetype contextSize)
{
    if (bodyLines.isEmpty() || kinds.size() != bodyLines.size())
        return std::nullopt;
    const QString fileHeaderText = headerText(fileHeaderLines);
    LineCursor cursor{ 0, header.oldStart, header.newStart };
    return blockPatch({ fileHeaderText, bodyLines, kinds, hunkLinesEnd(bodyLines, kinds) }, blockStart, blockEnd,
        contextSize, cursor);
}

QHash<qsizetype, QString> buildHunkPatches(const QStringList &bodyLines, const QList<HunkLineKind> &kinds,
    const HunkHeader &header, qsizetype hunkNumber, const QStringList &fileHeaderLines,
    QHash<QString, QString> &patchesByID, qsizetype blocksBefore)
{
    QHash<qsizetype, QString> patchIDByLine;
    if (bodyLines.isEmpty() || kinds.size() != bodyLines.size())
        return patchIDByLine;
    const QString fileHeaderText = headerText(fileHeaderLines);
    const HunkPatchContext hunk{ fileHeaderText, bodyLines, kinds, hunkLinesEnd(bodyLines, kinds) };
    LineCursor cursor{ 0, header.oldStart, header.newStart };
    qsizetype index = 0;
    const qsizetype end = std::min(kinds.size(), blocksBefore);
    while (index < end) {
        if (!isChange(kinds[index])) {
            ++index;
            continue;
        }
        // A "\ No newline at end of file" marker between two changed lines (the old last line
        // replaced by a new one) stays inside the block: the marker belongs to the line before it.
        qsizetype blockEnd = index;
        while (true) {
            if (blockEnd + 1 < kinds.size() && isChange(kinds[blockEnd + 1]))
                blockEnd += 1;
            else if (blockEnd + 2 < kinds.size() && isNoNewlineMarker(bodyLines[blockEnd + 1])
                && isChange(kinds[blockEnd + 2]))
                blockEnd += 2;
            else
                break;
        }
        const QString patchID = u"h%1-%2"_s.arg(hunkNumber).arg(index);
        if (auto patch = blockPatch(hunk, index, blockEnd, 3, cursor)) {
            patchesByID.insert(patchID, std::move(*patch));
            for (qsizetype line = index; line <= blockEnd; ++line) {
                if (isChange(kinds[line]))
                    patchIDByLine.insert(line, patchID);
            }
        }
        index = blockEnd + 1;
    }
    return patchIDByLine;
}

ParsedUnifiedDiff parseUnifiedDiffLines(const QString &diffText, qsizetype rowLimit)
{
    const QStringList lines = diffText.split(u'\n');
    const qsizetype lineCount = lines.size();
    const auto nextHunkStart = [&lines, lineCount](qsizetype from) {
        while (from < lineCount && !beginsHunk(lines[from]))
            ++from;
        return from;
    };

    const qsizetype firstHunk = nextHunkStart(0);
    const QStringList fileHeaderLines = lines.mid(0, firstHunk);

    ParsedUnifiedDiff result;
    result.rows.reserve(std::clamp<qsizetype>(rowLimit, 0, lineCount));
    const auto canAppend = [&result, rowLimit] { return result.rows.size() < rowLimit; };

    bool truncated = false;
    qsizetype hunkNumber = 0;
    std::optional<std::pair<qint64, qint64>> previousEnds; // old end, new end of the previous hunk
    qsizetype position = firstHunk;
    while (position < lineCount && !truncated) {
        std::optional<HunkHeader> header = parseHunkHeader(lines[position]);
        while (!header && (position = nextHunkStart(position + 1)) < lineCount)
            header = parseHunkHeader(lines[position]);
        if (!header)
            break;

        const qsizetype bodyStart = position + 1;
        const qsizetype bodyEnd = nextHunkStart(bodyStart);
        const QStringList body = lines.mid(bodyStart, bodyEnd - bodyStart);
        const QList<HunkLineKind> kinds = classifyHunkBody(body, *header);

        qint64 omitted = 0;
        if (!previousEnds) {
            omitted = std::min(header->oldStart, header->newStart) - 1;
        } else {
            omitted = std::max(
                { header->oldStart - previousEnds->first - 1, header->newStart - previousEnds->second - 1, qint64(0) });
        }
        if (omitted > 0) {
            if (canAppend())
                result.rows.append(makeRow(result.rows.size(), GitDiffLine::Kind::omittedContext(omitted), std::nullopt,
                    std::nullopt, QString(), std::nullopt));
            else
                truncated = true;
        }

        // Patches only for blocks that begin on a row that is shown: the rest could never be used.
        qsizetype rowsLeft = truncated ? 0 : std::max<qsizetype>(rowLimit - result.rows.size(), 0);
        qsizetype firstHiddenLine = 0;
        for (; firstHiddenLine < kinds.size(); ++firstHiddenLine) {
            if (kinds[firstHiddenLine] != HunkLineKind::Other && rowsLeft-- <= 0)
                break;
        }
        const QHash<qsizetype, QString> patchIDs
            = buildHunkPatches(body, kinds, *header, hunkNumber, fileHeaderLines, result.patchesByID, firstHiddenLine);

        qint64 oldLine = header->oldStart;
        qint64 newLine = header->newStart;
        for (qsizetype index = 0; index < body.size(); ++index) {
            std::optional<GitDiffLine> row;
            const auto patchID
                = [&] { return patchIDs.contains(index) ? std::optional(patchIDs[index]) : std::nullopt; };
            switch (kinds[index]) {
            case HunkLineKind::Addition:
                row = makeRow(result.rows.size(), GitDiffLine::Kind::addition(), std::nullopt, newLine++,
                    body[index].mid(1), patchID());
                break;
            case HunkLineKind::Deletion:
                row = makeRow(result.rows.size(), GitDiffLine::Kind::deletion(), oldLine++, std::nullopt,
                    body[index].mid(1), patchID());
                break;
            case HunkLineKind::Context:
                row = makeRow(result.rows.size(), GitDiffLine::Kind::context(), oldLine++, newLine++,
                    body[index].mid(1), std::nullopt);
                break;
            case HunkLineKind::Other:
                break;
            }
            if (!row)
                continue;
            if (!truncated && canAppend())
                result.rows.append(std::move(*row));
            else
                truncated = true;
        }

        previousEnds = std::pair(header->oldStart + std::max<qint64>(header->oldCount - 1, 0),
            header->newStart + std::max<qint64>(header->newCount - 1, 0));
        ++hunkNumber;
        position = bodyEnd;
    }

    if (truncated) {
        const qsizetype rowCount = result.rows.size();
        result.rows.append(GitDiffLine{ u"truncated-"_s + decimal(rowCount),
            GitDiffLine::Kind::truncated(std::max<qint64>(lineCount - rowCount, 0)), std::nullopt, std::nullopt,
            QString(), std::nullopt });
    }
    return result;
}

} // namespace UnifiedDiff
