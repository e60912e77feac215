#include "test_ports.h"
#include "thread_features.h"
#include "viewmodel/git/source_control.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Refresh requests while one runs collapse into exactly one more; the commit limit follows whether
// runs are at work, and a superseded load's end changes nothing.
TEST(SourceControlRefresh, RequestsDuringARefreshCollapseIntoOneMore)
{
    TestPorts ports;
    ThreadFeatures features{ ports.services() };
    SourceControl git{ features.activity, features.conversation };
    const GitState &state = git.state();
    QList<std::pair<QUuid, int>> gitLoads;
    git.loadRepositorySnapshot = [&](const QUuid &request, const QString &, int commitLimit) {
        gitLoads.append({ request, commitLimit });
    };
    for (int i = 0; i < 4; ++i)
        git.refreshGitState();
    ASSERT_EQ(gitLoads.size(), 1);
    EXPECT_EQ(gitLoads.first().second, SourceControl::idleCommitLimit);
    features.activity.startInThread(QUuid::createUuid(), u"t"_s);
    EXPECT_TRUE(git.finishGitRefresh(gitLoads.first().first));
    ASSERT_EQ(gitLoads.size(), 2);
    EXPECT_EQ(gitLoads.last().second, SourceControl::activeRunCommitLimit);
    EXPECT_FALSE(git.finishGitRefresh(gitLoads.first().first)) << "superseded";
    git.refreshGitState();
    EXPECT_TRUE(state.pendingGitRefreshAfterCurrentLoad);
}
