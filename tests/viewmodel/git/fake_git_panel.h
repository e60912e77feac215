#pragma once

#include "viewmodel/git/git_panel_view_model.h"

#include <QPromise>
#include <QStringList>

#include <memory>

// The git face over a repository state the test sets and commands it records. Sheet operations stay
// pending until the test resolves them, oldest first.
class FakeGitPanel : public GitPanelCommands
{
public:
    GitPanelViewModel *face() { return &m_face; }
    const GitRepositoryView &state() const { return m_state.repository.get(); }
    void set(GitRepositoryView next) { m_state.repository.set(std::move(next)); }
    template <typename Change> void change(Change change)
    {
        GitRepositoryView next = state();
        change(next);
        set(std::move(next));
    }

    // "refresh", "load:<path>", "stageAll", "revertAll", "stage:<path>:<line id>",
    // "revert:<path>:<line id>", "unstage:<path>:<line id>", "copy:<path>", "dismiss", "init", "switch:<name>",
    // "create:<name>", "commit:<message>:<stage all>", "push", "pr", "checkout:<hash>".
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
    void dismissActionNotice() override { calls.append(QStringLiteral("dismiss")); }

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

    GitState m_state;
    GitPanelViewModel m_face{ m_state, *this };
    QList<std::shared_ptr<QPromise<std::optional<QString>>>> m_pending;
};
