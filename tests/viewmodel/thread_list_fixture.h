#pragma once

// The thread list and the conversation, signed in, over the real transcript corpus in the test's
// home, with a history of generated sessions where a test asks for one.

#include "built_features.h"
#include "corpus_fixture.h"
#include "model/path_text.h"
#include "test_ports.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "wait_until.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class ThreadList : public testing::Test
{
protected:
    ThreadList()
    {
        // The corpus's own time, so that its threads are inside the visibility age whatever today
        // is; generated histories are dated from this clock too.
        ports.clock = std::make_shared<VirtualClock>(corpusClockStart());
    }

    // The features of a window whose sign-in check has answered, so that the session list may load
    // (ThreadFeatures, or a layer above them: built_features.h).
    template <typename Features = ThreadFeatures> std::unique_ptr<Features> open()
    {
        auto features = std::make_unique<Features>(ports.services());
        features->session.setAuthState(ClaudeAuth::Authenticated{});
        return features;
    }

    // Reloads and waits for the final list.
    void reload(ThreadFeatures &features) { reload(features.threads, features.session); }
    void reload(Threads &threads, const Session &session)
    {
        threads.reloadSessions();
        ASSERT_TRUE(waitUntil([&] {
            ports.clock->runDue();
            return !session.state().isRefreshing.get();
        }));
        settle();
    }

    // Lets every worker finish and its result (and the turns of the event loop it asks for) apply.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            settleBackgroundWork();
            ports.clock->runDue();
        }
    }

    // `count` copies of a real Claude session spread over `projects` project folders, the newest
    // modified at `newest` and each next one a minute earlier; returns their thread ids, newest
    // first. With `first` above 0 the newer ones are left out (not written again).
    QStringList writeGeneratedHistory(int count, int projects, const QDateTime &newest, int first = 0)
    {
        const QString sourceID = u"ad2e8421-7230-4105-9488-d7f73ca97e26"_s;
        const QByteArray source = TestEnvironment::readFixture(
            u"corpus/.claude/projects/-home-dev-projects-notes/"_s + sourceID + u".jsonl"_s);
        QStringList ids;
        for (int i = first; i < count; ++i) {
            const QString id = QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces);
            const QString project = u"/home/dev/projects/history-%1"_s.arg(i % projects);
            QByteArray content = source;
            content.replace(sourceID.toUtf8(), id.toUtf8());
            content.replace("/home/dev/projects/notes", project.toUtf8());
            // The listing dates a session by its latest record.
            const QDateTime modified = newest.addSecs(-60 * i);
            content = QString::fromUtf8(content)
                          .replace(QRegularExpression(u"\"timestamp\":\"[^\"]*\""_s),
                              u"\"timestamp\":\"%1\""_s.arg(modified.toString(Qt::ISODateWithMs)))
                          .toUtf8();
            const QString path = TestEnvironment::scratchHome() + u"/.claude/projects/"_s
                + PathText::encodedClaudeProjectFolderName(project) + u'/' + id + u".jsonl"_s;
            TestEnvironment::writeFile(path, content);
            setModified(path, modified);
            ids.append(id);
        }
        return ids;
    }

    static void setModified(const QString &path, const QDateTime &time)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    static QList<ClaudeThreadSummary> listedThreads(const ThreadFeatures &features)
    {
        return listedThreads(features.threads);
    }
    static QList<ClaudeThreadSummary> listedThreads(const Threads &list)
    {
        QList<ClaudeThreadSummary> threads;
        for (const ClaudeThreadFolder &folder : list.state().folders.get())
            threads.append(folder.threads);
        return threads;
    }

    TestPorts ports;
};
