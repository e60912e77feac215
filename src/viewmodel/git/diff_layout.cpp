#include "viewmodel/git/diff_layout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DiffLayout {

double diffBoxHeight(qsizetype lineCount)
{
    return std::clamp(lineHeight * double(lineCount), minimumBoxHeight, maximumBoxHeight);
}

double diffStackWidth(double availableWidth, double widestLine)
{
    return std::max({ minimumStackWidth, availableWidth - 14, widestLine });
}

QSet<QString> keptExpandedPaths(const QSet<QString> &expanded, const QList<GitDiffFile> &displayed)
{
    QSet<QString> kept;
    for (const GitDiffFile &file : displayed) {
        if (expanded.contains(file.path))
            kept.insert(file.path);
    }
    return kept;
}

PanelBody panelBody(bool isLoading, bool hasRepository, bool hasDisplayedFiles)
{
    if (isLoading && !hasDisplayedFiles)
        return PanelBody::Loading;
    if (!hasRepository)
        return PanelBody::NoRepository;
    if (!hasDisplayedFiles)
        return PanelBody::NoLocalChanges;
    return PanelBody::FileList;
}

bool showsRefreshSpinner(bool isLoading, bool hasDisplayedFiles)
{
    return isLoading && hasDisplayedFiles;
}

bool areBulkActionsEnabled(bool isApplyingBulkAction, qint64 unstagedFileCount)
{
    return !isApplyingBulkAction && unstagedFileCount > 0;
}

PatchContent patchContent(bool isLoading, bool hasLines, bool isBinary)
{
    if (isLoading)
        return PatchContent::Loading;
    if (isBinary && !hasLines)
        return PatchContent::Binary;
    return hasLines ? PatchContent::Lines : PatchContent::NoDiff;
}

bool showsActionCapsule(GitDiffLine::KindType kind, bool hasActions, bool isHovering, bool isActionInFlight)
{
    if (kind != GitDiffLine::KindType::Addition && kind != GitDiffLine::KindType::Deletion)
        return false;
    return isActionInFlight || (hasActions && isHovering);
}

QString additionsText(qint64 additions)
{
    return additions >= 1 ? u"+"_s + QString::number(additions) : QString();
}

QString deletionsText(qint64 deletions)
{
    return deletions >= 1 ? u"-"_s + QString::number(deletions) : QString();
}

QString truncationText(qint64 remaining)
{
    return u"Diff truncated ("_s + QString::number(remaining) + u" more lines)"_s;
}

QString omittedText(qint64 count)
{
    return count == 1 ? u"1 unchanged line"_s : u"%1 unchanged lines"_s.arg(count);
}

bool isConflictMarker(QStringView line)
{
    constexpr qsizetype size = 7;
    if (line.size() < size)
        return false;
    const QChar sign = line.front();
    if (sign != u'<' && sign != u'>' && sign != u'|' && sign != u'=')
        return false;
    if (line.first(size).count(sign) != size)
        return false;
    if (sign == u'=')
        return line.size() == size;
    return line.size() == size || line.at(size) == u' ';
}

QString displayPath(const GitDiffFile &file)
{
    return file.originalPath ? *file.originalPath + u" \u2192 "_s + file.path : file.path;
}

QString lineNumberText(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : QString();
}

} // namespace DiffLayout
