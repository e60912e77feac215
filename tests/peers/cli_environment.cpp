#include "cli_environment.h"

#include "mock_server.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString made(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QProcessEnvironment baseEnvironment(const CliFolders &folders)
{
    QProcessEnvironment env;
    const QString path = qEnvironmentVariable("PATH");
    env.insert(u"PATH"_s, path.isEmpty() ? u"/usr/local/bin:/usr/bin:/bin"_s : path);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(u"TERM"_s, u"dumb"_s);
    env.insert(u"HOME"_s, made(folders.home));
    QTemporaryDir tmp(made(folders.tmpRoot) + u"/run-XXXXXX"_s);
    tmp.setAutoRemove(false); // the run's files stay for the test to look at, until its scratch goes
    env.insert(u"TMPDIR"_s, tmp.path());
    return env;
}

} // namespace

CliFolders CliFolders::ofRunningTest()
{
    const QString home = TestEnvironment::scratchHome();
    const auto orInside = [&](const char *name, const QString &fallback) {
        const QString value = qEnvironmentVariable(name).trimmed();
        return value.isEmpty() ? home + fallback : value;
    };
    return { home, orInside("CLAUDE_CONFIG_DIR", u"/.claude"_s), orInside("CODEX_HOME", u"/.codex"_s),
        home + u"/.cli-tmp"_s };
}

namespace CliEnvironment {

QString claudeApiKey()
{
    return u"sk-ant-corvane-test-key-0000"_s;
}

QString codexApiKey()
{
    return u"sk-corvane-test-key-0000"_s;
}

QProcessEnvironment claude(const CliFolders &folders, const MockServer &mock)
{
    QProcessEnvironment env = baseEnvironment(folders);
    env.insert(u"CLAUDE_CONFIG_DIR"_s, made(folders.claudeConfig));
    env.insert(u"ANTHROPIC_BASE_URL"_s, mock.baseUrl());
    env.insert(u"ANTHROPIC_API_KEY"_s, claudeApiKey());
    // Without this claude resolves its public API host and sends a hello request at start-up.
    env.insert(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s);
    env.insert(u"DISABLE_AUTOUPDATER"_s, u"1"_s);
    env.insert(u"DISABLE_TELEMETRY"_s, u"1"_s);
    env.insert(u"DISABLE_ERROR_REPORTING"_s, u"1"_s);
    // The default retries a failing API for minutes.
    env.insert(u"CLAUDE_CODE_MAX_RETRIES"_s, u"1"_s);
    if (::geteuid() == 0)
        env.insert(u"IS_SANDBOX"_s, u"1"_s);
    return env;
}

QString codexConfig(const QString &baseUrl, const CodexSettings &settings)
{
    QFile file(QDir(QStringLiteral(CORVANE_PEERS_MOCKS_DIR)).filePath(u"codex_config.toml"_s));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s: codex gets no config", qPrintable(file.fileName()));
        return {};
    }
    return QString::fromUtf8(file.readAll())
        .replace(u"{model}"_s, settings.model)
        .replace(u"{approval_policy}"_s, settings.approvalPolicy)
        .replace(u"{sandbox_mode}"_s, settings.sandboxMode)
        .replace(u"{base_url}"_s, baseUrl);
}

QProcessEnvironment codex(const CliFolders &folders, const MockServer &mock, const CodexSettings &settings)
{
    QProcessEnvironment env = baseEnvironment(folders);
    env.insert(u"CODEX_HOME"_s, made(folders.codexHome));
    TestEnvironment::writeFile(
        QDir(folders.codexHome).filePath(u"config.toml"_s), codexConfig(mock.baseUrl(), settings).toUtf8());
    env.insert(u"MOCK_API_KEY"_s, codexApiKey());
    return env;
}

void interceptHttps(QProcessEnvironment &environment, const MockServer &mock)
{
    const std::optional<MockServer::HttpsInterception> interception = mock.httpsInterception();
    if (!interception) {
        qWarning("the mock runs no HTTPS proxy: start it with interceptHttps");
        return;
    }
    for (const QString &name :
        { u"HTTPS_PROXY"_s, u"https_proxy"_s, u"HTTP_PROXY"_s, u"http_proxy"_s, u"ALL_PROXY"_s, u"all_proxy"_s })
        environment.insert(name, interception->proxyUrl);
    environment.remove(u"NO_PROXY"_s);
    environment.remove(u"no_proxy"_s);
    environment.insert(u"CODEX_CA_CERTIFICATE"_s, interception->certificateAuthority);
    environment.insert(u"CODEX_API_KEY"_s, codexApiKey());
}

} // namespace CliEnvironment
