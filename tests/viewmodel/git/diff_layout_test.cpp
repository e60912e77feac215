#include "viewmodel/git/diff_layout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = GitDiffLine::KindType;

namespace {

struct BoxCase {
    const char *name;
    qsizetype lines;
    double height;
};
class DiffBoxHeight : public testing::TestWithParam<BoxCase>
{
};

TEST_P(DiffBoxHeight, EighteenPointsALineBetween140And420)
{
    EXPECT_DOUBLE_EQ(DiffLayout::diffBoxHeight(GetParam().lines), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Lines, DiffBoxHeight,
    testing::Values(BoxCase{ "One", 1, 140 }, BoxCase{ "Seven", 7, 140 }, BoxCase{ "Eight", 8, 144 },
        BoxCase{ "Ten", 10, 180 }, BoxCase{ "TwentyThree", 23, 414 }, BoxCase{ "TwentyFour", 24, 420 },
        BoxCase{ "Capped", 1201, 420 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiffStackWidth, WidestOfLineBoxAndMinimum)
{
    EXPECT_DOUBLE_EQ(DiffLayout::diffStackWidth(200, 100), 280);
    EXPECT_DOUBLE_EQ(DiffLayout::diffStackWidth(500, 100), 486);
    EXPECT_DOUBLE_EQ(DiffLayout::diffStackWidth(500, 900), 900);
}

struct CapsuleCase {
    const char *name;
    Kind kind;
    bool hasActions;
    bool hovering;
    bool inFlight;
    bool shows;
};
class ActionCapsule : public testing::TestWithParam<CapsuleCase>
{
};

TEST_P(ActionCapsule, OnlyChangedLinesWithActionsOrWork)
{
    const CapsuleCase &c = GetParam();
    EXPECT_EQ(DiffLayout::showsActionCapsule(c.kind, c.hasActions, c.hovering, c.inFlight), c.shows);
}

INSTANTIATE_TEST_SUITE_P(Rows, ActionCapsule,
    testing::Values(CapsuleCase{ "HoveredAddition", Kind::Addition, true, true, false, true },
        CapsuleCase{ "HoveredDeletion", Kind::Deletion, true, true, false, true },
        CapsuleCase{ "AdditionNotHovered", Kind::Addition, true, false, false, false },
        CapsuleCase{ "InFlightNotHovered", Kind::Deletion, true, false, true, true },
        CapsuleCase{ "HoveredContext", Kind::Context, true, true, false, false },
        CapsuleCase{ "ContextInFlight", Kind::Context, true, true, true, false },
        CapsuleCase{ "HoveredWithoutPatch", Kind::Addition, false, true, false, false },
        CapsuleCase{ "Truncation", Kind::Truncated, true, true, false, false },
        CapsuleCase{ "OmittedContext", Kind::OmittedContext, true, true, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayedFiles, OpenRowsFollowTheListedFiles)
{
    const QList<GitDiffFile> files{ { u"a.txt"_s, 2, 0 }, { u"empty.bin"_s, 0, 0, true }, { u"b.txt"_s, 0, 3 } };
    EXPECT_EQ(DiffLayout::keptExpandedPaths({ u"a.txt"_s, u"empty.bin"_s, u"gone.txt"_s }, files),
        (QSet<QString>{ u"a.txt"_s, u"empty.bin"_s }));
}

struct BodyCase {
    const char *name;
    bool loading;
    bool repository;
    bool files;
    DiffLayout::PanelBody body;
    bool spinner;
};
class PanelBody : public testing::TestWithParam<BodyCase>
{
};

TEST_P(PanelBody, FirstMatchingState)
{
    const BodyCase &c = GetParam();
    EXPECT_EQ(DiffLayout::panelBody(c.loading, c.repository, c.files), c.body);
    EXPECT_EQ(DiffLayout::showsRefreshSpinner(c.loading, c.files), c.spinner);
}

INSTANTIATE_TEST_SUITE_P(States, PanelBody,
    testing::Values(BodyCase{ "NothingYet", false, false, false, DiffLayout::PanelBody::NoRepository, false },
        BodyCase{ "LoadingWithoutRepository", true, false, false, DiffLayout::PanelBody::Loading, false },
        BodyCase{ "LoadingWithFiles", true, true, true, DiffLayout::PanelBody::FileList, true },
        BodyCase{ "Clean", false, true, false, DiffLayout::PanelBody::NoLocalChanges, false },
        BodyCase{ "Files", false, true, true, DiffLayout::PanelBody::FileList, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PatchContent, LoadingWinsOverCachedLines)
{
    EXPECT_EQ(DiffLayout::patchContent(true, true), DiffLayout::PatchContent::Loading);
    EXPECT_EQ(DiffLayout::patchContent(false, true), DiffLayout::PatchContent::Lines);
    EXPECT_EQ(DiffLayout::patchContent(false, false), DiffLayout::PatchContent::NoDiff);
    EXPECT_EQ(DiffLayout::patchContent(false, false, true), DiffLayout::PatchContent::Binary);
    EXPECT_EQ(DiffLayout::patchContent(true, false, true), DiffLayout::PatchContent::Loading);
}

TEST(DiffTexts, CountsGuttersAndTruncation)
{
    EXPECT_EQ(DiffLayout::additionsText(3), u"+3"_s);
    EXPECT_EQ(DiffLayout::additionsText(0), QString());
    EXPECT_EQ(DiffLayout::deletionsText(12), u"-12"_s);
    EXPECT_EQ(DiffLayout::deletionsText(0), QString());
    EXPECT_EQ(DiffLayout::truncationText(342), u"Diff truncated (342 more lines)"_s);
    EXPECT_EQ(DiffLayout::lineNumberText(17), u"17"_s);
    EXPECT_EQ(DiffLayout::lineNumberText(std::nullopt), QString());
    EXPECT_FALSE(DiffLayout::areBulkActionsEnabled(false, 0));
    EXPECT_FALSE(DiffLayout::areBulkActionsEnabled(true, 4));
    EXPECT_TRUE(DiffLayout::areBulkActionsEnabled(false, 4));
}

// git's markers at its default size: seven signs, then the end of the line or a space and a label.
TEST(ConflictMarkers, OnlyGitsMarkerLines)
{
    for (const QString &marker :
        { u"<<<<<<< HEAD"_s, u"======="_s, u">>>>>>> topic"_s, u"||||||| base"_s, u"<<<<<<<"_s, u">>>>>>>"_s })
        EXPECT_TRUE(DiffLayout::isConflictMarker(marker)) << marker.toStdString();
    for (const QString &line : { u"theirs"_s, u"======"_s, u"========"_s, u"=======x"_s, u"<<<<<<<HEAD"_s,
             u" <<<<<<< HEAD"_s, u"<<<<<< HEAD"_s, u"======= "_s, QString() })
        EXPECT_FALSE(DiffLayout::isConflictMarker(line)) << line.toStdString();
}

} // namespace
