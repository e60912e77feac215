#pragma once

#include "ui/git/git_view_controller.h"

#include <QPromise>
#include <QStringList>

#include <memory>

// A controller whose state the test sets and whose operations it records. Sheet operations stay
// pending until the test resolves them, oldest first.
class FakeGitViewController : public GitViewController
{
public:
    using GitViewController::GitViewController;

    void set(GitViewState next) { publish(std::move(next)); }
    template <typename Change> void change(Change change)
    {
        GitViewState next = state();
        change(next);
        publish(std::move(next));
    }

    // "refresh", "load:<path>", "stageAll", "revertAll", "stage:<path>:<line id>",
    // "revert:<path>:<line id>", "unstage:<path>:<line id>", "copy:<path>", "init", "switch:<name>", "create:<name>",
    // "commit:<message>:<stage all>", "push", "pr", "checkout:<hash>".
    QStringList calls;
    QStringList takeCalls() { return std::exchange(calls, {}); }
    int pendingCount() const { return int(m_pending.size()); }
    // Resolves the oldest pending sheet operation.
    void resolve(std::optional<QString> message = std::nullopt)
    {
        const auto promise = m_pending.takeFirst();
        promise->addResult(std::move(message));
        promise->finish();
    }

    void refreshGitState() override { calls.append(QStringLiteral("refresh")); }
    void loadGitFileDiff(const QString &path) override { calls.append(QStringLiteral("load:") + path); }
    void stageAll() override { calls.append(QStringLiteral("stageAll")); }
    void revertAllUnstaged() override { calls.append(QStringLiteral("revertAll")); }
    void stageGitLine(const QString &path, const GitDiffLine &line) override
    {
        calls.append(QStringLiteral("stage:") + path + u':' + line.id);
    }
    void revertGitLine(const QString &path, const GitDiffLine &line) override
    {
        calls.append(QStringLiteral("revert:") + path + u':' + line.id);
    }
    void unstageGitLine(const QString &path, const GitDiffLine &line) override
    {
        calls.append(QStringLiteral("unstage:") + path + u':' + line.id);
    }
    void copyGitFileDiff(const QString &path) override { calls.append(QStringLiteral("copy:") + path); }

    SheetResult initializeGitRepository() override { return pending(QStringLiteral("init")); }
    SheetResult switchGitBranch(const QString &name) override { return pending(QStringLiteral("switch:") + name); }
    SheetResult createGitBranch(const QString &name) override { return pending(QStringLiteral("create:") + name); }
    SheetResult commitGitChanges(const QString &message, bool stageAll) override
    {
        return pending(
            QStringLiteral("commit:") + message + (stageAll ? QStringLiteral(":all") : QStringLiteral(":staged")));
    }
    SheetResult pushGitBranch() override { return pending(QStringLiteral("push")); }
    SheetResult createPullRequest() override { return pending(QStringLiteral("pr")); }
    SheetResult checkoutGitCommit(const QString &hash) override { return pending(QStringLiteral("checkout:") + hash); }

private:
    SheetResult pending(const QString &call)
    {
        calls.append(call);
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        m_pending.append(promise);
        return promise->future();
    }

    QList<std::shared_ptr<QPromise<std::optional<QString>>>> m_pending;
};
