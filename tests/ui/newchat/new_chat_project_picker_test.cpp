#include "item_model_tester.h"
#include "qt_test_printers.h"
#include "ui/newchat/new_chat_project_picker.h"
#include "ui/newchat/new_chat_project_picker_model.h"

#include <QDir>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NewChatProjectPicker;

namespace {

const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

ClaudeThreadSummary thread(QDateTime modifiedAt, QDateTime lastMessageAt = {})
{
    ClaudeThreadSummary summary;
    summary.id = QUuid::createUuid().toString();
    summary.modifiedAt = modifiedAt;
    summary.lastMessageAt = lastMessageAt;
    return summary;
}

ClaudeThreadFolder folder(const QString &title, const QString &path, QList<ClaudeThreadSummary> threads = {})
{
    return ClaudeThreadFolder{ .id = path, .title = title, .projectPath = path, .threads = std::move(threads) };
}

QStringList titles(const QList<Entry> &entries)
{
    QStringList result;
    for (const Entry &entry : entries)
        result.append(entry.folder.title);
    return result;
}

} // namespace

TEST(NewChatProjectPicker, RanksNewestFirstThenUndatedByNumericTitle)
{
    const QList<ClaudeThreadFolder> folders{
        folder(u"Proj 10"_s, u"/p/10"_s),
        folder(u"Older"_s, u"/p/older"_s, { thread(now.addDays(-3)) }),
        folder(u"proj 2"_s, u"/p/2"_s),
        // The later of modification and last message counts, whichever it is.
        folder(u"Newest by message"_s, u"/p/m"_s, { thread(now.addDays(-9), now.addSecs(-60)) }),
        folder(u"Newest by file"_s, u"/p/f"_s, { thread(now.addSecs(-30), now.addDays(-9)) }),
        // Equal activity and equal titles keep the caller's order.
        folder(u"Tie A"_s, u"/p/ta"_s, { thread(now.addDays(-5)) }),
        folder(u"Tie B"_s, u"/p/tb"_s, { thread(now.addDays(-5)) }),
        folder(u"Same"_s, u"/p/s1"_s),
        folder(u"same"_s, u"/p/s2"_s),
        // Dates in the future rank first and read "now".
        folder(u"Future"_s, u"/p/future"_s, { thread(now.addDays(2)) }),
    };
    const QList<Entry> ranked = rankedEntries(folders);
    EXPECT_EQ(titles(ranked),
        (QStringList{ u"Future"_s, u"Newest by file"_s, u"Newest by message"_s, u"Older"_s, u"Tie A"_s, u"Tie B"_s,
            u"proj 2"_s, u"Proj 10"_s, u"Same"_s, u"same"_s }));
    EXPECT_EQ(ranked.size(), folders.size());
    EXPECT_EQ(ranked.first().lastActiveAt, now.addDays(2));
    EXPECT_EQ(relativeAge(*ranked.first().lastActiveAt, now), u"now"_s);
    EXPECT_FALSE(ranked.last().lastActiveAt);
}

TEST(NewChatProjectPicker, FiltersByTitleOrFullPathIgnoringCaseAndOuterSpaces)
{
    const QString home = QDir::homePath();
    const QList<Entry> ranked = rankedEntries({ folder(u"Corvane"_s, home + u"/src/corvane"_s),
        folder(u"Website"_s, u"/srv/www/Site"_s), folder(u"/"_s, u"/"_s) });
    struct Case {
        QString query;
        QStringList expected;
    };
    for (const Case &c : {
             Case{ u""_s, { u"/"_s, u"Corvane"_s, u"Website"_s } },
             Case{ u"   \t"_s, { u"/"_s, u"Corvane"_s, u"Website"_s } },
             Case{ u"  corv "_s, { u"Corvane"_s } },
             Case{ u"SITE"_s, { u"Website"_s } },
             Case{ u"/srv/"_s, { u"Website"_s } },
             // Rows show the home as "~", but the search reads the full path and the folder's own title.
             Case{ u"~"_s, {} },
             Case{ u"Root"_s, {} },
             // Line breaks are not trimmed.
             Case{ u"corvane\n"_s, {} },
         }) {
        EXPECT_EQ(titles(filteredEntries(ranked, c.query)), c.expected) << c.query.toStdString();
    }
}

TEST(NewChatProjectPicker, HighlightMovesWithoutWrapping)
{
    const QList<Entry> entries
        = rankedEntries({ folder(u"a"_s, u"/a"_s), folder(u"b"_s, u"/b"_s), folder(u"c"_s, u"/c"_s) });
    struct Case {
        std::optional<QString> from;
        int delta;
        QString to;
    };
    for (const Case &c : {
             Case{ u"/a"_s, 1, u"/b"_s },
             Case{ u"/c"_s, 1, u"/c"_s },
             Case{ u"/a"_s, -1, u"/a"_s },
             Case{ u"/b"_s, -1, u"/a"_s },
             // Nothing listed highlighted: Down starts at the first, Up at the last.
             Case{ std::nullopt, 1, u"/a"_s },
             Case{ std::nullopt, -1, u"/c"_s },
             Case{ u"/gone"_s, 1, u"/a"_s },
             Case{ u"/gone"_s, -1, u"/c"_s },
         }) {
        EXPECT_EQ(movedHighlight(entries, c.from, c.delta), c.to) << c.from.value_or(u"-"_s).toStdString();
    }
    EXPECT_FALSE(movedHighlight({}, std::nullopt, 1));

    EXPECT_EQ(entryForReturn(entries, u"/b"_s)->id(), u"/b"_s);
    EXPECT_EQ(entryForReturn(entries, u"/gone"_s)->id(), u"/a"_s);
    EXPECT_FALSE(entryForReturn({}, std::nullopt));

    EXPECT_EQ(initialHighlight(entries, u"/c"_s), u"/c"_s);
    EXPECT_EQ(initialHighlight(entries, u"/elsewhere"_s), u"/a"_s);
    EXPECT_EQ(initialHighlight(entries, std::nullopt), u"/a"_s);
    EXPECT_FALSE(initialHighlight({}, u"/a"_s));
}

TEST(NewChatProjectPicker, MonogramsAndTheirSizes)
{
    struct Case {
        QString title;
        QString monogram;
        double size;
    };
    for (const Case &c : {
             Case{ displayTitle(u"/"_s), u"R"_s, 12.5 },
             Case{ u"corvane-app"_s, u"CA"_s, 11 },
             Case{ u"my great project"_s, u"MG"_s, 11 },
             Case{ u"website"_s, u"W"_s, 12.5 },
             Case{ u"--- !!"_s, u"•"_s, 12.5 },
             Case{ u"2024_reports"_s, u"2R"_s, 11 },
             Case{ u"élan vital"_s, u"ÉV"_s, 11 },
         }) {
        EXPECT_EQ(monogram(c.title), c.monogram) << c.title.toStdString();
        EXPECT_EQ(monogramPointSize(monogram(c.title)), c.size) << c.title.toStdString();
    }
    EXPECT_EQ(displayTitle(u"/"_s), u"Root"_s);
    EXPECT_EQ(displayTitle(u"/x"_s), u"/x"_s);
}

TEST(NewChatProjectPicker, RelativeAges)
{
    struct Case {
        qint64 secondsAgo;
        QString label;
    };
    for (const Case &c : {
             Case{ -120, u"now"_s },
             Case{ 0, u"now"_s },
             Case{ 59, u"now"_s },
             Case{ 60, u"1m"_s },
             Case{ 3'599, u"59m"_s },
             Case{ 3'600, u"1h"_s },
             Case{ 86'399, u"23h"_s },
             Case{ 86'400, u"1d"_s },
             Case{ 604'799, u"6d"_s },
             Case{ 604'800, u"1w"_s },
             Case{ 29 * 86'400, u"4w"_s },
         }) {
        EXPECT_EQ(relativeAge(now.addSecs(-c.secondsAgo), now), c.label) << c.secondsAgo;
    }
    const QDateTime monthAgo = now.addDays(-30);
    EXPECT_EQ(relativeAge(monthAgo, now), QLocale::system().toString(monthAgo.toLocalTime().date(), u"MMM d"_s));
    EXPECT_EQ(relativeAge(QDateTime(), now), u"now"_s);
}

// The popover opens below the capsule when it fits, above when only that fits, else on the side
// with more room with its list cut to what is left there. Window 720 high, capsule 42 high; the
// popover's search and add row take 130, its list 380.
TEST(NewChatProjectPicker, PopoverOpensWhereItFitsInTheWindow)
{
    struct Case {
        const char *name;
        double capsuleTop;
        double listHeight;
        Placement placed;
    };
    const Case cases[] = {
        { "fits below", 100, 380, { false, 380 } },
        { "fits above only", 600, 380, { true, 380 } },
        { "more room above", 420, 380, { true, 420 - 8 - 12 - 130 } },
        { "more room below", 250, 380, { false, 720 - 12 - 292 - 8 - 130 } },
        { "a short list fits below", 420, 84, { false, 84 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(placement(c.capsuleTop, c.capsuleTop + 42, 720, 130, c.listHeight), c.placed) << c.name;
    EXPECT_EQ(placement(300, 342, 400, 130, 380), (Placement{ true, 150 })) << "a low window";
    EXPECT_EQ(placement(60, 102, 180, 130, 380), (Placement{ false, 0 })) << "the list gives way entirely";
    // Above, it stays below the title pill and the update cards' band, 158 down here.
    EXPECT_EQ(placement(420, 462, 720, 130, 380, 158), (Placement{ true, 420 - 8 - 158 - 130 }));
    EXPECT_EQ(placement(600, 642, 720, 130, 380, 62), (Placement{ true, 380 })) << "room enough below the pill";
}

TEST(NewChatProjectPickerModel, FollowsQueryHighlightAndChoice)
{
    NewChatProjectPickerModel model;
    ItemModelTester tester(&model);
    const QString home = QDir::homePath();
    const QList<ClaudeThreadFolder> folders{
        folder(u"alpha"_s, home + u"/alpha"_s, { thread(now.addSecs(-3'600)) }),
        folder(u"beta"_s, u"/work/beta"_s, { thread(now.addSecs(-7'200)) }),
        folder(u"gamma"_s, u"/work/gamma"_s),
    };
    QSignalSpy chosen(&model, &NewChatProjectPickerModel::folderChosen);
    QSignalSpy scrolled(&model, &NewChatProjectPickerModel::scrollToRowRequested);

    model.present(folders, u"/work/beta"_s, ReasoningEnergyTint::Purple, now);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.tint(), u"purple"_s);
    EXPECT_TRUE(model.showsRecentHeader());
    // The selected folder is highlighted on appearing, without scrolling.
    EXPECT_EQ(model.highlightedRow(), 1);
    EXPECT_EQ(scrolled.count(), 0);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(NewChatProjectPickerModel::PathRole), u"~/alpha"_s);
    EXPECT_EQ(first.data(NewChatProjectPickerModel::FullPathRole), home + u"/alpha"_s);
    EXPECT_EQ(first.data(NewChatProjectPickerModel::AgeLabelRole), u"1h"_s);
    EXPECT_EQ(first.data(NewChatProjectPickerModel::MonogramRole), u"A"_s);
    EXPECT_FALSE(first.data(NewChatProjectPickerModel::IsSelectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(NewChatProjectPickerModel::IsSelectedRole).toBool());
    EXPECT_EQ(model.index(2).data(NewChatProjectPickerModel::AgeLabelRole), QString());

    // Hovering moves the highlight without a glide; typing puts it on the first match and scrolls there.
    model.hoverRow(2);
    EXPECT_EQ(model.highlightedRow(), 2);
    EXPECT_FALSE(model.highlightGlides());
    model.setQuery(u" A"_s);
    EXPECT_FALSE(model.showsRecentHeader());
    EXPECT_TRUE(model.showsClearButton());
    ASSERT_EQ(model.rowCount(), 3); // "a" is in every title
    EXPECT_EQ(model.highlightedRow(), 0);
    ASSERT_EQ(scrolled.count(), 1);
    EXPECT_EQ(scrolled.takeFirst().at(0).toInt(), 0);
    model.setQuery(u"work/"_s);
    EXPECT_EQ(model.rowCount(), 2);

    // Arrows glide and stop at the ends.
    EXPECT_TRUE(model.moveHighlight(1));
    EXPECT_TRUE(model.highlightGlides());
    EXPECT_TRUE(model.moveHighlight(1));
    EXPECT_EQ(model.highlightedRow(), 1);
    model.selectHighlightedEntry();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).value<ClaudeThreadFolder>().projectPath, u"/work/gamma"_s);

    model.setQuery(u"nothing"_s);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.highlightedRow(), -1);
    EXPECT_EQ(model.noMatchText(), u"No projects match “nothing”"_s);
    EXPECT_TRUE(model.moveHighlight(-1));
    model.selectHighlightedEntry();
    EXPECT_EQ(chosen.count(), 0);

    // Presenting again starts afresh.
    model.present(folders, std::nullopt, ReasoningEnergyTint::Blue, now);
    EXPECT_EQ(model.query(), QString());
    EXPECT_EQ(model.highlightedRow(), 0);
    model.chooseRow(2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).value<ClaudeThreadFolder>().title, u"gamma"_s);
}

TEST(NewChatProjectPickerModel, HighlightedFolderLeavingTheListHighlightsNothing)
{
    NewChatProjectPickerModel model;
    ItemModelTester tester(&model);
    model.present({ folder(u"a"_s, u"/a"_s), folder(u"b"_s, u"/b"_s) }, u"/b"_s, ReasoningEnergyTint::Blue, now);
    model.update({ folder(u"a"_s, u"/a"_s), folder(u"c"_s, u"/c"_s) }, u"/b"_s, ReasoningEnergyTint::Blue, now);
    EXPECT_EQ(model.highlightedRow(), -1);
    EXPECT_EQ(model.index(0).data(NewChatProjectPickerModel::IsSelectedRole), false);
    // Up from nowhere goes to the last entry.
    model.moveHighlight(-1);
    EXPECT_EQ(model.highlightedRow(), 1);

    // No folders at all: the no-match text with nothing between the quotes.
    model.present({}, std::nullopt, ReasoningEnergyTint::Blue, now);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.noMatchText(), u"No projects match “”"_s);
}

// A listed folder that is no longer on disk (moved or deleted since its chats were written) is
// marked; one that comes back is unmarked at the next update.
TEST(NewChatProjectPickerModel, MarksFoldersThatAreNotOnDisk)
{
    const QString kept = QDir::homePath() + u"/picker-kept"_s;
    const QString gone = QDir::homePath() + u"/picker-gone"_s;
    ASSERT_TRUE(QDir().mkpath(kept));
    QDir(gone).removeRecursively();
    NewChatProjectPickerModel model;
    ItemModelTester tester(&model);
    const QList<ClaudeThreadFolder> folders{ folder(u"gone"_s, gone), folder(u"kept"_s, kept) };
    model.present(folders, gone, ReasoningEnergyTint::Blue, now);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.index(0).data(NewChatProjectPickerModel::IsMissingRole).toBool());
    EXPECT_FALSE(model.index(1).data(NewChatProjectPickerModel::IsMissingRole).toBool());

    ASSERT_TRUE(QDir().mkpath(gone));
    model.update(folders, gone, ReasoningEnergyTint::Blue, now);
    EXPECT_FALSE(model.index(0).data(NewChatProjectPickerModel::IsMissingRole).toBool());
}
