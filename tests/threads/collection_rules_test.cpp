#include "model/agent_run_record.h"
#include "model/chat_message_presentation.h"
#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"
#include "model/pending_steer_instruction.h"
#include "model/text_order.h"
#include "runs/detail/line_diff.h"
#include "runs/run_record_merging.h"
#include "runs_test_support.h"
#include "threads/listed_thread_entries.h"

#include <QUuid>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ListedThreadEntries;
using namespace RunRecordMerging;
using namespace RunsTest;

namespace {

template <typename T, typename Predicate, typename Name>
QStringList sortedNames(QList<T> items, Predicate precedes, Name name)
{
    std::stable_sort(items.begin(), items.end(), precedes);
    QStringList names;
    for (const T &item : items)
        names.append(name(item));
    return names;
}

AgentRunRecord record(const QString &id, const QString &runID, double started, std::optional<double> finished)
{
    AgentRunRecord made;
    made.id = id;
    made.runID = runID;
    made.startedAt = at(started);
    if (finished)
        made.finishedAt = at(*finished);
    return made;
}

} // namespace

TEST(CollectionRules, TextOrderIsCodePointOrderOfComposedText)
{
    EXPECT_TRUE(textPrecedes(u"B"_s, u"a"_s)) << "case-sensitive";
    EXPECT_FALSE(textPrecedes(u"e\u0301"_s, u"\u00e9"_s)) << "canonically equal texts are equal";
    EXPECT_FALSE(textPrecedes(u"\u00e9"_s, u"e\u0301"_s));
    EXPECT_TRUE(textPrecedes(u"\uFF5E"_s, u"\U0001F600"_s)) << "a supplementary character sorts after the BMP";
    EXPECT_TRUE(localizedCaseInsensitivePrecedes(u"apple"_s, u"Banana"_s));
    EXPECT_FALSE(localizedCaseInsensitivePrecedes(u"Notes"_s, u"notes"_s));
    EXPECT_FALSE(localizedCaseInsensitivePrecedes(u"notes"_s, u"Notes"_s));
}

TEST(CollectionRules, OrderingsOfViewModelCollections)
{
    EXPECT_EQ(sortedNames(
                  QList<AgentRunEditedFile>{ { u"src/Zeta.cpp"_s }, { u"README"_s }, { u"readme"_s }, { u"apple"_s } },
                  editedFilePrecedes, [](const AgentRunEditedFile &file) { return file.path; }),
        (QStringList{ u"apple"_s, u"README"_s, u"readme"_s, u"src/Zeta.cpp"_s }));

    const auto sidebar = [](const char *id, double modified) {
        PendingSidebarThread thread;
        thread.id = QString::fromLatin1(id);
        thread.modifiedAt = at(modified);
        return thread;
    };
    EXPECT_EQ(sortedNames(QList<PendingSidebarThread>{ sidebar("b", 1), sidebar("c", 9), sidebar("a", 1) },
                  pendingSidebarThreadPrecedes, [](const PendingSidebarThread &thread) { return thread.id; }),
        (QStringList{ u"c"_s, u"a"_s, u"b"_s }));

    const QUuid upper = QUuid::fromString(u"B0000000-0000-0000-0000-000000000000"_s);
    const QUuid lower = QUuid::fromString(u"a0000000-0000-0000-0000-000000000000"_s);
    const auto steer = [](QUuid id, double created) { return PendingSteerInstruction{ id, u"p"_s, at(created) }; };
    EXPECT_EQ(sortedNames(QList<PendingSteerInstruction>{ steer(upper, 3), steer(lower, 3), steer(upper, 1) },
                  pendingSteerInstructionPrecedes,
                  [](const PendingSteerInstruction &item) {
                      return item.id.toString(QUuid::WithoutBraces).left(1)
                          + QString::number(item.createdAt.time().second());
                  }),
        (QStringList{ u"b1"_s, u"a3"_s, u"b3"_s }));

    const auto fallback = [](const char *text, std::optional<double> seconds) {
        ChatMessagePresentationFallbackMetadata entry;
        entry.text = QString::fromLatin1(text);
        if (seconds)
            entry.timestamp = at(*seconds);
        return entry;
    };
    EXPECT_EQ(sortedNames(QList<ChatMessagePresentationFallbackMetadata>{ fallback("undated 1", {}),
                              fallback("late", 9), fallback("undated 2", {}), fallback("early", 1) },
                  presentationFallbackPrecedes,
                  [](const ChatMessagePresentationFallbackMetadata &entry) { return entry.text; }),
        (QStringList{ u"early"_s, u"late"_s, u"undated 1"_s, u"undated 2"_s }));
}

TEST(CollectionRules, ThreadOrders)
{
    const auto folder = [](const char *title) {
        ClaudeThreadFolder made;
        made.title = QString::fromLatin1(title);
        return made;
    };
    EXPECT_EQ(
        sortedNames(QList<ClaudeThreadFolder>{ folder("Banana"), folder("Notes"), folder("apple"), folder("notes") },
            threadFolderPrecedes, [](const ClaudeThreadFolder &item) { return item.title; }),
        (QStringList{ u"apple"_s, u"Banana"_s, u"Notes"_s, u"notes"_s }));

    const auto thread = [](const char *id, double modified, double lastUser) {
        ClaudeThreadSummary made;
        made.id = QString::fromLatin1(id);
        made.modifiedAt = at(modified);
        made.lastUserMessageAt = at(lastUser);
        return made;
    };
    const QList<ClaudeThreadSummary> threads{ thread("d", 5, 1), thread("c", 5, 1), thread("b", 9, 0),
        thread("a", 1, 7), thread("e", 6, 1) };
    const auto id = [](const ClaudeThreadSummary &item) { return item.id; };
    EXPECT_EQ(sortedNames(threads, threadSummaryPrecedes, id), (QStringList{ u"b"_s, u"e"_s, u"d"_s, u"c"_s, u"a"_s }))
        << "equal modification times keep the caller's order";
    EXPECT_EQ(sortedNames(threads, recentThreadPrecedes, id), (QStringList{ u"a"_s, u"e"_s, u"c"_s, u"d"_s, u"b"_s }));

    using Dated = std::pair<ClaudeThreadSummary, QDateTime>;
    EXPECT_EQ(sortedNames(QList<Dated>{ { thread("y", 0, 0), at(5) }, { thread("x", 0, 0), at(5) },
                              { thread("z", 0, 0), at(1) } },
                  datedThreadSummaryPrecedes, [](const Dated &item) { return item.first.id; }),
        (QStringList{ u"z"_s, u"x"_s, u"y"_s }));
}

TEST(CollectionRules, RunRecordOrders)
{
    const QList<AgentRunRecord> records{
        record(u"x"_s, u"long"_s, 0, 100),
        record(u" b "_s, u"  "_s, 10, std::nullopt),
        record(u"z"_s, u"a"_s, 10, std::nullopt),
        record(u"quick"_s, u"quick"_s, 20, 30),
    };
    const auto runName = [](const AgentRunRecord &item) { return item.id; };
    EXPECT_EQ(
        sortedNames(records, agentRunRecordPrecedes, runName), (QStringList{ u"z"_s, u" b "_s, u"quick"_s, u"x"_s }))
        << "by finish time (start while running), ties by the effective run id: a before b";
    EXPECT_EQ(sortedNames(records, agentRunRecordStartPrecedes, runName),
        (QStringList{ u"x"_s, u" b "_s, u"z"_s, u"quick"_s }))
        << "equal starts keep their input order";
}

TEST(CollectionRules, PruningKeepsWhatIsStillListed)
{
    const QHash<QString, int> drafts{ { u"thread:t1"_s, 1 }, { u"thread:gone"_s, 2 }, { u"draft:ctx"_s, 3 } };
    EXPECT_EQ(contextEntriesOfListedThreads(drafts, { u"t1"_s }),
        (QHash<QString, int>{ { u"thread:t1"_s, 1 }, { u"draft:ctx"_s, 3 } }));
    EXPECT_EQ(contextEntriesOfListedThreads(drafts, {}), (QHash<QString, int>{ { u"draft:ctx"_s, 3 } }));

    const QHash<QString, QString> renderIDs{ { u"t1"_s, u"r1"_s }, { u"old"_s, u"r2"_s }, { u"gone"_s, u"r3"_s } };
    const QHash<QString, int> absorbed{ { u"old"_s, 0 } };
    EXPECT_EQ(renderIDsOfListedThreads(renderIDs, { u"t1"_s }, absorbed),
        (QHash<QString, QString>{ { u"t1"_s, u"r1"_s }, { u"old"_s, u"r2"_s } }));
}
