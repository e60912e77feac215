#include "ui/git/git_views.h"

#include "model/raw_enum.h"
#include "viewmodel/git/diff_layout.h"

namespace {

// Accent bar, two gutters with their trailing padding, and the text's trailing padding.
constexpr double codeRowChrome = 3 + 44 + 8 + 44 + 10 + 8;

} // namespace

bool GitViews::showsActionCapsule(const QString &kind, bool hasActions, bool isHovering, bool isActionInFlight) const
{
    const auto type = fromRawValue<GitDiffLine::KindType>(kind);
    return type && DiffLayout::showsActionCapsule(*type, hasActions, isHovering, isActionInFlight);
}

double GitViews::diffStackWidth(double availableWidth, int longestTextLength, double characterWidth) const
{
    return DiffLayout::diffStackWidth(availableWidth, codeRowChrome + longestTextLength * characterWidth);
}
