#pragma once

#include "model/claude_thread_summary.h"
#include "test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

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
