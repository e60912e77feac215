#include "runs/run_keys.h"
#include "runs/run_record_index.h"
#include "runs/run_record_merging.h"
#include "runs_test_support.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RunsTest;

namespace {

// Summaries that hold each other, equal each other but for case and spacing, are near copies, or
// share nothing; long and short, so that every relation of the matching rules occurs.
const QStringList summaries = {
    u"Fixed the parser."_s,
    u"fixed  THE parser."_s,
    u"Fixed the parser. All forty-two tests of the suite pass again now."_s,
    u"All forty-two tests of the suite pass again now."_s,
    u"Renamed the helper and updated every caller of it in the three modules that use it, "
    "then ran the whole suite, which passes."_s,
    u"Renamed the helper and updated every caller of it in the three modules which use it, "
    "then ran the whole suite, which passes."_s,
    u"Der Parser behält jetzt seinen Zustand – verschachtelte Aufrufe gehen."_s,
    u"  \n "_s,
    QString(),
};

// Seconds around the others' dates that sit on and beside every window of the rules.
const QList<double> offsets = { 0, 60, 119.999, 120, 120.001, 599.999, 600, 600.001, 1199.999, 1200, 1200.001, 5000 };

QString pick(QRandomGenerator &random, const QStringList &values)
{
    return values[int(random.bounded(quint32(values.size())))];
}

// Records of one made-up thread, drawn from small pools so that ids, summaries and dates collide.
QList<AgentRunRecord> drawnRecords(QRandomGenerator &random, int count)
{
    const QStringList runIDs = { u"run-a"_s, u"run-b"_s, u" run-a "_s, u"0B5E3C61-6F0B-4E0C-9A39-3E7A4E1B2D01"_s,
        u"7C1D2E43-1A2B-4C3D-8E9F-0A1B2C3D4E02"_s, QString(), u"transcript-msg_1"_s, u"transcript-msg_2"_s };
    const QStringList ids = { u"id-1"_s, u"id-2"_s, u"id-3"_s };
    const QStringList messageIDs = { u"m-1"_s, u"m-2"_s, QString(), QString(), u" "_s };
    const QStringList assistantIDs = { u"msg_1"_s, u"msg_2"_s, QString(), QString(), u" msg_1"_s };
    QList<AgentRunRecord> records;
    for (int n = 0; n < count; ++n) {
        AgentRunRecord record;
        record.id = pick(random, ids);
        record.runID = pick(random, runIDs);
        record.messageID = pick(random, messageIDs);
        if (const QString assistantID = pick(random, assistantIDs); !assistantID.isNull())
            record.assistantMessageID = assistantID;
        record.finalSummary = pick(random, summaries);
        const double seconds = 1000 + offsets[int(random.bounded(quint32(offsets.size())))];
        switch (random.bounded(8)) {
        case 0:
            record.startedAt = QDateTime(); // no valid date at all
            break;
        case 1:
            record.startedAt = at(seconds);
            record.status = AgentRunStatus::Running;
            break;
        default:
            record.startedAt = at(seconds - 30);
            record.finishedAt = at(seconds);
        }
        record.showsInlineChatDisplay = random.bounded(6) != 0;
        if (random.bounded(3) == 0) {
            record.editedFiles = { AgentRunEditedFile{ u"a.c"_s, 1, 0, false } };
            if (random.bounded(2) == 0)
                record.fileSummary = AgentRunSummary::fromEditedFiles(record.editedFiles);
        }
        records.append(record);
    }
    return records;
}

qsizetype sameRunByScan(
    const QList<AgentRunRecord> &records, const AgentRunRecord &record, const QSet<QString> &passedOver)
{
    for (qsizetype position = 0; position < records.size(); ++position) {
        if (!passedOver.contains(RunKeys::effectiveRunID(records[position]))
            && RunRecordMerging::agentRunRecordsMatch(records[position], record))
            return position;
    }
    return -1;
}

// An answer's run as a walk over every record decides it.
qsizetype answerMatchByScan(
    const QList<AgentRunRecord> &records, const ChatMessage &message, bool includeSeen, const QSet<QString> &seen)
{
    const auto distance = [&message](const AgentRunRecord &record) {
        return message.timestamp
            ? std::abs(double(RunRecordMerging::recordDate(record).msecsTo(*message.timestamp)) / 1000.0)
            : 0.0;
    };
    // Among equal scores the run under way when the answer was written goes first, then the nearest.
    const auto underWay = [&message](const AgentRunRecord &record) {
        return message.timestamp && record.finishedAt && record.startedAt != JsonDate::distantPast()
            && record.startedAt <= *message.timestamp && *message.timestamp <= *record.finishedAt;
    };
    qsizetype best = -1;
    int bestScore = 0;
    for (qsizetype position = 0; position < records.size(); ++position) {
        const AgentRunRecord &record = records[position];
        if (!includeSeen && seen.contains(RunKeys::effectiveRunID(record)))
            continue;
        if (record.status == AgentRunStatus::Running && !record.finishedAt)
            continue;
        if (!RunRecordMerging::agentRunRecordMatchesMessageText(message, record))
            continue;
        if (message.timestamp && distance(record) > 600)
            continue;
        const int score = RunRecordMerging::agentRunTextMatchScore(message, record);
        const bool better = underWay(record) != underWay(records[best < 0 ? position : best])
            ? underWay(record)
            : distance(record) < distance(records[best < 0 ? position : best]);
        if (best < 0 || score > bestScore || (score == bestScore && better)) {
            best = position;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

// The index reads only the records that share an id with the question or lie near it in time: it
// must find what a walk over every record finds, whatever the ids, dates and summaries.
TEST(RunRecordIndex, FindsWhatAWalkOverEveryRecordFinds)
{
    QRandomGenerator random(20260301);
    for (int round = 0; round < 20; ++round) {
        QList<AgentRunRecord> records = drawnRecords(random, 40);
        RunRecordIndex index(records);
        // Some records change in place, as the de-duplication's merges change them.
        for (int change = 0; change < 10; ++change) {
            const qsizetype position = qsizetype(random.bounded(quint32(records.size())));
            records[position] = drawnRecords(random, 1).first();
            index.replace(position, records[position]);
        }
        ASSERT_EQ(index.records(), records);

        QSet<QString> seen;
        for (int n = 0; n < 8; ++n)
            seen.insert(RunKeys::effectiveRunID(records[qsizetype(random.bounded(quint32(records.size())))]));
        for (const AgentRunRecord &probe : drawnRecords(random, 40)) {
            ASSERT_EQ(index.firstSameRun(probe), sameRunByScan(records, probe, {})) << "round " << round;
            ASSERT_EQ(index.firstSameRun(probe, seen), sameRunByScan(records, probe, seen)) << "round " << round;
        }

        for (int n = 0; n < 40; ++n) {
            ChatMessage message;
            message.role = ChatMessage::Role::Assistant;
            message.text = pick(random, summaries);
            switch (random.bounded(4)) {
            case 0:
                break; // no time
            case 1:
                message.timestamp = QDateTime();
                break;
            default:
                message.timestamp = at(1000 + offsets[int(random.bounded(quint32(offsets.size())))]);
            }
            const RunRecordIndex::Text text(message.text);
            for (const bool includeSeen : { false, true })
                ASSERT_EQ(index.bestAnswerMatch(message, text, includeSeen, seen),
                    answerMatchByScan(records, message, includeSeen, seen))
                    << "round " << round << " message " << n;
        }
    }
}
