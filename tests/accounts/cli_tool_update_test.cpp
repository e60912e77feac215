#include "accounts/tools/cli_tool_update_service.h"
#include "cli_tool_test_support.h"
#include "platform/background_job.h"
#include "platform/user_defaults.h"
#include "qt_test_printers.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace CLIToolUpdateProbe;
using Offer = CLIToolUpdateService::Offer;
using Phase = CLIToolUpdateService::Phase;

namespace {

TEST(CLIToolUpdateProbe, ReadsVersions)
{
    EXPECT_EQ(extractVersion(u"2.0.14 (Claude Code)"_s), u"2.0.14"_s);
    EXPECT_EQ(extractVersion(u"codex-cli 0.46.0"_s), u"0.46.0"_s);
    EXPECT_EQ(extractVersion(u"1.2.3-beta.4"_s), u"1.2.3"_s);
    EXPECT_EQ(extractVersion(u"1.2"_s), std::nullopt);

    struct Case {
        QString a, b;
        bool newer;
    };
    for (const Case &c : { Case{ u"1.2.10"_s, u"1.2.9"_s, true }, Case{ u"1.2.3"_s, u"1.2.3"_s, false },
             Case{ u"2.0.0"_s, u"10.0.0"_s, false }, Case{ u"1.2.3.4"_s, u"1.2.3"_s, false },
             Case{ u"1.2.0"_s, u"1.2"_s, false }, Case{ u"1.10.0"_s, u"1.9.9"_s, true } })
        EXPECT_EQ(isNewer(c.a, c.b), c.newer) << c.a.toStdString() << " vs " << c.b.toStdString();
}

TEST(CLIToolUpdateProbe, ReadsTheRegistryAnswer)
{
    EXPECT_EQ(parseLatestVersion(200, R"({"version":"3.0.0-rc.1"})"), u"3.0.0"_s);
    EXPECT_EQ(parseLatestVersion(404, R"({"version":"3.0.0"})"), std::nullopt);
    EXPECT_EQ(parseLatestVersion(200, R"([{"version":"3.0.0"}])"), std::nullopt);
    EXPECT_EQ(parseLatestVersion(200, R"({"version":3})"), std::nullopt);
    EXPECT_EQ(parseLatestVersion(200, "not json"), std::nullopt);

    // The package name goes into the path as it is; only https, or http on the loopback interface.
    EXPECT_EQ(latestVersionUrl(u"https://registry.example/"_s, u"@openai/codex"_s),
        QUrl(u"https://registry.example/@openai/codex/latest"_s));
    EXPECT_TRUE(latestVersionUrl(u"http://127.0.0.1:4000"_s, u"x"_s));
    EXPECT_FALSE(latestVersionUrl(u"http://registry.example"_s, u"x"_s));
    EXPECT_FALSE(latestVersionUrl(u"https://user@registry.example"_s, u"x"_s));
}

TEST(CLIToolUpdateProbe, ChildEnvironmentPutsExtraFoldersFirst)
{
    QProcessEnvironment application;
    application.insert(u"LANG"_s, u"C"_s);
    const QProcessEnvironment bare = childEnvironment({}, application);
    EXPECT_EQ(bare.value(u"PATH"_s), u"/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin:/usr/local/bin"_s);
    EXPECT_EQ(bare.value(u"LANG"_s), u"C"_s);
    for (const QString &name : { u"NO_COLOR"_s, u"CI"_s, u"HOMEBREW_NO_ENV_HINTS"_s })
        EXPECT_EQ(bare.value(name), u"1"_s);

    application.insert(u"PATH"_s, u"/app/bin"_s);
    EXPECT_EQ(childEnvironment({ u"/x"_s, u"/y"_s }, application).value(u"PATH"_s),
        u"/x:/y:/app/bin:/opt/homebrew/bin:/usr/local/bin"_s);
}

TEST(CLIToolUpdateProbe, ChoosesTheUpdateCommandByWhereTheToolLives)
{
    // An npm prefix with a linked claude and a codex whose prefix has npm.
    const QString prefix = TestEnvironment::scratchHome() + u"/prefix"_s;
    const QString cli
        = TestEnvironment::writeFile(prefix + u"/lib/node_modules/@anthropic-ai/claude-code/cli.js"_s, "");
    QDir().mkpath(prefix + u"/bin"_s);
    QFile::link(cli, prefix + u"/bin/claude"_s);
    const QString codexScript
        = TestEnvironment::writeFile(prefix + u"/lib/node_modules/@openai/codex/bin/codex.js"_s, "");
    QFile::link(codexScript, prefix + u"/bin/codex"_s);

    const auto command = [](const QString &executable, const QStringList &arguments, const QStringList &extraPath) {
        return CLIToolInstallMethod{ CLIToolInstallMethod::Command{ executable, arguments, extraPath } };
    };
    const QString bin = prefix + u"/bin"_s;
    EXPECT_EQ(installMethod(CLITool::ClaudeCode, prefix + u"/bin/claude"_s, std::nullopt),
        command(bin + u"/claude"_s, { u"update"_s }, { bin, bin }));
    // Without an npm beside it, Codex updates itself too.
    EXPECT_EQ(installMethod(CLITool::Codex, prefix + u"/bin/codex"_s, std::nullopt),
        command(bin + u"/codex"_s, { u"update"_s }, { bin, bin }));
    writeScript(prefix + u"/bin/npm"_s, "exit 0\n");
    EXPECT_EQ(installMethod(CLITool::Codex, prefix + u"/bin/codex"_s, std::nullopt),
        command(bin + u"/npm"_s, { u"install"_s, u"-g"_s, u"@openai/codex@latest"_s }, { bin }));

    // Homebrew only with a brew to run; the cask or the formula as the path says.
    const QString cask
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/brew/Caskroom/codex/0.46.0/codex"_s, "");
    EXPECT_EQ(installMethod(CLITool::Codex, cask, u"/opt/brew/bin/brew"_s),
        command(u"/opt/brew/bin/brew"_s, { u"upgrade"_s, u"--cask"_s, u"codex"_s }, { u"/opt/brew/bin"_s }));
    const QString cellar
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/brew/Cellar/codex/1/bin/codex"_s, "");
    EXPECT_EQ(installMethod(CLITool::Codex, cellar, u"/opt/brew/bin/brew"_s).command()->arguments,
        QStringList({ u"upgrade"_s, u"codex"_s }));
    EXPECT_EQ(installMethod(CLITool::Codex, cellar, std::nullopt).command()->arguments, QStringList{ u"update"_s });

    const QString bundled = TestEnvironment::writeFile(
        TestEnvironment::scratchHome() + u"/Apps/ChatGPT.app/Contents/Resources/codex"_s, "");
    const CLIToolInstallMethod app{ CLIToolInstallMethod::BundledInApp{
        TestEnvironment::scratchHome() + u"/Apps/ChatGPT.app"_s } };
    EXPECT_EQ(installMethod(CLITool::Codex, bundled, std::nullopt), app);
    EXPECT_EQ(app.commandLine(), std::nullopt);
    EXPECT_EQ(command(u"/b/brew"_s, { u"upgrade"_s, u"--cask"_s, u"claude-code"_s }, {}).commandLine(),
        u"/b/brew upgrade --cask claude-code"_s);
}

TEST(CLIToolUpdateProbe, RunReportsExitStatusAndTimeLimit)
{
    const QString home = TestEnvironment::scratchHome();
    Context context = probeContext({}, {});
    const RunResult ok = run(writeScript(home + u"/ok"_s, "echo out; echo err >&2\n"), {}, {}, 10s, context);
    EXPECT_TRUE(ok.succeeded);
    EXPECT_TRUE(ok.output.contains(u"out"_s) && ok.output.contains(u"err"_s)) << ok.output.toStdString();

    const RunResult failed
        = run(writeScript(home + u"/failed"_s, "echo 2.0.14 '(Claude Code)'; exit 1\n"), {}, {}, 10s, context);
    EXPECT_EQ(failed, (RunResult{ false, u"2.0.14 (Claude Code)"_s }));

    const RunResult hung = run(writeScript(home + u"/hung"_s, "echo working\nexec sleep 60\n"), {}, {}, 300ms, context);
    EXPECT_EQ(hung, (RunResult{ false, u"working\nTimed out"_s }));

    const RunResult missing = run(home + u"/none"_s, {}, {}, 10s, context);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_FALSE(missing.output.isEmpty());
}

TEST(CLIToolUpdateService, FailureMessageIsTheLastLine)
{
    using S = CLIToolUpdateService;
    EXPECT_EQ(S::failureMessage(true, u"anything"_s), std::nullopt);
    EXPECT_EQ(S::failureMessage(false, u"added 1 package\r\n\u2003npm error code EACCES\t\n\n  \n"_s),
        u"npm error code EACCES"_s);
    EXPECT_EQ(S::failureMessage(false, QString()), u"The updater exited with an error"_s);
    EXPECT_EQ(S::failureMessage(false, u"working\nTimed out"_s), u"Timed out"_s);
    const QString longLine(200, u'x');
    EXPECT_EQ(S::failureMessage(false, longLine), QString(139, u'x') + QChar(0x2026));
    EXPECT_EQ(S::failureMessage(false, QString(140, u'x')), QString(140, u'x'));
}

// The service over a fake registry and fake tools: Claude Code at 2.0.10, whose "update" really
// raises its version, and a Codex at 0.1.0 whose "update" hangs.
class UpdateServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString bin = TestEnvironment::scratchHome() + u"/tools"_s;
        m_versionFile = bin + u"/claude.version"_s;
        m_log = bin + u"/updates.log"_s;
        TestEnvironment::writeFile(m_versionFile, "2.0.10\n");
        // The paths are quoted: the scratch home's name can hold a space.
        m_claude = writeScript(bin + u"/claude"_s,
            ("V='" + m_versionFile.toUtf8() + "'; LOG='" + m_log.toUtf8()
                + "'\n"
                  "case \"$1\" in\n"
                  "  --version) echo \"$(cat \"$V\") (Claude Code)\" ;;\n"
                  "  update) [ -e \"$LOG.codex-running\" ] && echo overlapped >> \"$LOG\"; echo claude >> \"$LOG\";"
                  " echo 2.0.14 > \"$V\"; echo 'Updated to 2.0.14' ;;\n"
                  "esac\n"));
        m_codex = writeScript(bin + u"/codex"_s,
            ("LOG='" + m_log.toUtf8()
                + "'\n"
                  "case \"$1\" in\n"
                  "  --version) echo 'codex-cli 0.1.0' ;;\n"
                  "  update) trap 'rm -f \"$LOG.codex-running\"; exit 143' TERM; touch \"$LOG.codex-running\";"
                  " echo codex >> \"$LOG\"; echo working; sleep 60 & wait ;;\n"
                  "esac\n"));
        m_registry.setLatest(u"@anthropic-ai/claude-code"_s, u"2.0.14"_s);
        m_registry.setLatest(u"@openai/codex"_s, u"0.2.0"_s);
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([] { return BackgroundJob::pending() == 0; }, 30s));
    }

    std::unique_ptr<CLIToolUpdateService> makeService()
    {
        Context context
            = probeContext({ { CLITool::ClaudeCode, m_claude }, { CLITool::Codex, m_codex } }, m_registry.address());
        context.installLimit = 1500ms;
        return std::make_unique<CLIToolUpdateService>(m_clock, context);
    }

    // Runs the pass that falls due after `by` and waits for its end.
    void runPass(CLIToolUpdateService &service, std::chrono::milliseconds by)
    {
        QSignalSpy finished(&service, &CLIToolUpdateService::checkFinished);
        m_clock.advance(by);
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 30s));
    }

    static const Phase &phaseOf(const CLIToolUpdateService &service, CLITool tool)
    {
        return service.offer(tool)->phase;
    }

    VirtualClock m_clock;
    FakeRegistry m_registry;
    QString m_claude, m_codex, m_versionFile, m_log;
};

TEST_F(UpdateServiceTest, OffersAppearAfterTheStartDelay_UpdatesRunOneAtATime)
{
    auto service = makeService();
    service->start();
    service->start(); // a second start starts nothing more
    EXPECT_EQ(m_clock.pendingTimerCount(), 1);
    m_clock.advance(7999ms);
    EXPECT_TRUE(m_registry.requestedPaths().isEmpty());
    runPass(*service, 1ms);

    ASSERT_EQ(service->offers().size(), 2);
    const Offer &claude = service->offers()[0];
    EXPECT_EQ(claude.tool, CLITool::ClaudeCode);
    EXPECT_EQ(claude.installedVersion, u"2.0.10"_s);
    EXPECT_EQ(claude.latestVersion, u"2.0.14"_s);
    EXPECT_EQ(claude.method.commandLine(), m_claude + u" update"_s);
    EXPECT_EQ(claude.phase, Phase{ Phase::Available{} });
    EXPECT_EQ(service->offers()[1].tool, CLITool::Codex);
    EXPECT_EQ(m_registry.requestedPaths(),
        QStringList({ u"/@anthropic-ai/claude-code/latest"_s, u"/@openai/codex/latest"_s }));

    // The hanging Codex update goes first; Claude's waits for it, then runs.
    service->update(CLITool::Codex);
    service->update(CLITool::ClaudeCode);
    service->update(CLITool::Codex); // ignored while it updates
    EXPECT_EQ(phaseOf(*service, CLITool::Codex), Phase{ Phase::Updating{} });
    EXPECT_EQ(phaseOf(*service, CLITool::ClaudeCode), Phase{ Phase::Updating{} });

    ASSERT_TRUE(waitUntil([&] { return phaseOf(*service, CLITool::Codex) != Phase{ Phase::Updating{} }; }, 30s));
    EXPECT_EQ(phaseOf(*service, CLITool::Codex), Phase{ Phase::Failed{ u"Timed out"_s } });
    ASSERT_TRUE(waitUntil([&] { return phaseOf(*service, CLITool::ClaudeCode) != Phase{ Phase::Updating{} }; }, 30s));
    EXPECT_EQ(phaseOf(*service, CLITool::ClaudeCode), Phase{ Phase::Updated{ u"2.0.14"_s } });
    EXPECT_EQ(service->offer(CLITool::ClaudeCode)->installedVersion, u"2.0.14"_s);
    QFile log(m_log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "codex\nclaude\n");
    EXPECT_EQ(CLIToolUpdateService::dismissedVersion(CLITool::ClaudeCode), u"2.0.14"_s);

    // A pass leaves the failed offer alone; the updated one leaves 2.6 s after it was updated.
    m_clock.advance(2599ms);
    EXPECT_TRUE(service->offer(CLITool::ClaudeCode));
    m_clock.advance(1ms);
    EXPECT_FALSE(service->offer(CLITool::ClaudeCode));
    EXPECT_EQ(phaseOf(*service, CLITool::Codex), Phase{ Phase::Failed{ u"Timed out"_s } });
}

TEST_F(UpdateServiceTest, UpdateThatLeavesTheVersionFailsWithStillOn)
{
    writeScript(m_claude, "echo '2.0.10 (Claude Code)'\n");
    auto service = makeService();
    service->start();
    runPass(*service, CLIToolUpdateService::firstCheckDelay);
    service->update(CLITool::ClaudeCode);
    ASSERT_TRUE(waitUntil([&] { return phaseOf(*service, CLITool::ClaudeCode) != Phase{ Phase::Updating{} }; }, 30s));
    EXPECT_EQ(phaseOf(*service, CLITool::ClaudeCode), Phase{ Phase::Failed{ u"Still on 2.0.10"_s } });

    // Retry runs it again; dismissing while it runs drops its outcome.
    service->retry(CLITool::ClaudeCode);
    EXPECT_EQ(phaseOf(*service, CLITool::ClaudeCode), Phase{ Phase::Updating{} });
    service->dismiss(CLITool::ClaudeCode);
    EXPECT_FALSE(service->offer(CLITool::ClaudeCode));
    EXPECT_TRUE(waitUntil([] { return BackgroundJob::pending() == 0; }, 30s));
    EXPECT_FALSE(service->offer(CLITool::ClaudeCode));
}

TEST_F(UpdateServiceTest, DismissedReleaseStaysDismissedAfterARestart)
{
    {
        auto service = makeService();
        service->start();
        runPass(*service, CLIToolUpdateService::firstCheckDelay);
        service->dismiss(CLITool::ClaudeCode);
        EXPECT_EQ(service->offers().size(), 1);
    }
    EXPECT_EQ(UserDefaults::value(u"CLIToolUpdate.dismissedVersion.claudeCode"_s), QVariant(u"2.0.14"_s));

    auto service = makeService();
    service->start();
    runPass(*service, CLIToolUpdateService::firstCheckDelay);
    ASSERT_EQ(service->offers().size(), 1);
    EXPECT_EQ(service->offers()[0].tool, CLITool::Codex);

    // A new release is offered again at the next pass, six hours after the end of the last one;
    // a registry that stops answering withdraws the other offer.
    m_registry.setLatest(u"@anthropic-ai/claude-code"_s, u"2.0.15"_s);
    m_registry.setAnswer(u"@openai/codex"_s, { 500, "oops" });
    m_clock.advance(CLIToolUpdateService::checkInterval - 1ms);
    EXPECT_EQ(service->offers().size(), 1);
    runPass(*service, 1ms);
    ASSERT_EQ(service->offers().size(), 1);
    EXPECT_EQ(service->offers()[0].tool, CLITool::ClaudeCode);
    EXPECT_EQ(service->offers()[0].latestVersion, u"2.0.15"_s);
}

} // namespace
