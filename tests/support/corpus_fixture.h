#pragma once

#include "model/claude_thread_summary.h"
#include "test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The corpus written by the real, pinned CLIs (tests/fixtures/corpus): its .claude and .codex trees
// copied into the test's home, where CLAUDE_CONFIG_DIR and CODEX_HOME point.
inline void copyCorpusToHome()
{
    using namespace Qt::StringLiterals;
    const QDir corpus(TestEnvironment::fixturePath(u"corpus"_s));
    for (const QString &tree : { u".claude"_s, u".codex"_s }) {
        QDirIterator it(
            corpus.filePath(tree), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            QFile file(it.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << it.filePath().toStdString();
            TestEnvironment::writeFile(
                TestEnvironment::scratchHome() + u'/' + corpus.relativeFilePath(it.filePath()), file.readAll());
        }
    }
}

// The latest record time in the corpus: the moment its CLIs finished writing it. A test over the
// corpus runs its clock from here (corpusClockStart), not from today, so that the window's
// visibility age, "today" and the usage windows see the corpus as fresh whatever the date.
inline QDateTime corpusWrittenAt()
{
    using namespace Qt::StringLiterals;
    static const QDateTime latest = [] {
        static const QRegularExpression stamp(uR"re("timestamp"\s*:\s*"([0-9]{4}-[0-9]{2}-[0-9]{2}T[^"]+)")re"_s);
        QDateTime newest;
        QDirIterator it(TestEnvironment::fixturePath(u"corpus"_s), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = stamp.globalMatch(text); match.hasNext();) {
                const QDateTime time = QDateTime::fromString(match.next().captured(1), Qt::ISODateWithMs);
                if (time.isValid() && (!newest.isValid() || time > newest))
                    newest = time.toUTC();
            }
        }
        return newest;
    }();
    return latest;
}

// An hour after the corpus was written.
inline QDateTime corpusClockStart()
{
    return corpusWrittenAt().addSecs(3600);
}

// The listed thread with the given id; fails the test when there is none.
inline const ClaudeThreadSummary &corpusThread(const QList<ClaudeThreadFolder> &folders, const QString &id)
{
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &summary : folder.threads) {
            if (summary.id == id)
                return summary;
        }
    }
    static const ClaudeThreadSummary none;
    ADD_FAILURE() << "no thread " << id.toStdString();
    return none;
}
