#pragma once

#include <QProcessEnvironment>
#include <QString>

class MockServer;

// The folders a CLI run may write to. Nothing else of the machine is handed to the CLI.
struct CliFolders {
    QString home; // HOME
    QString claudeConfig; // CLAUDE_CONFIG_DIR
    QString codexHome; // CODEX_HOME
    QString tmpRoot; // every run gets a fresh TMPDIR below it

    // The running test's scratch home and the CLAUDE_CONFIG_DIR and CODEX_HOME it already points
    // to, so product code that reads the test's own environment finds what the CLI wrote.
    static CliFolders ofRunningTest();

    bool operator==(const CliFolders &) const = default;
};

// What codex's config.toml says besides the mock provider.
struct CodexSettings {
    // A model the pinned codex knows: no fallback-metadata warning, and apply_patch is offered.
    QString model = QStringLiteral("gpt-5.5");
    QString approvalPolicy = QStringLiteral("never");
    QString sandboxMode = QStringLiteral("workspace-write");

    bool operator==(const CodexSettings &) const = default;
};

// Environments for running a real CLI against a mock: only PATH, LANG and TERM come from outside;
// the folders are the given ones, TMPDIR is a new folder below tmpRoot on every call (the CLIs put
// sockets and task output there), and the switches that keep the CLI from any other host are on.
// The same environment serves a test that starts the CLI through product code.
namespace CliEnvironment {

// ANTHROPIC_BASE_URL at the mock with a made-up key, non-essential traffic, updates, telemetry and
// error reports off, one retry at most, and IS_SANDBOX=1 when running as root (claude refuses its
// bypass-permissions mode to root otherwise).
QProcessEnvironment claude(const CliFolders &folders, const MockServer &mock);

// Writes CODEX_HOME/config.toml (codexConfig below) and returns CODEX_HOME with a made-up
// MOCK_API_KEY.
QProcessEnvironment codex(const CliFolders &folders, const MockServer &mock, const CodexSettings &settings = {});

// Sends every HTTPS request of the CLI through the mock's intercepting proxy (the mock must have
// been started with interceptHttps) and has the CLI trust its certificate authority: for a CLI run
// that ignores its configuration, whose public hosts are then all answered by the mock. Adds
// CODEX_API_KEY, the key such a codex signs in with.
void interceptHttps(QProcessEnvironment &environment, const MockServer &mock);

// config.toml for a codex that talks to the mock only (mocks/codex_config.toml filled in): the
// mock as its model provider without retries; analytics, feedback, update checks and the
// features that reach other hosts at start-up all off.
QString codexConfig(const QString &baseUrl, const CodexSettings &settings);

// The made-up keys the environments carry, so tests can check that no log holds them.
QString claudeApiKey();
QString codexApiKey();

} // namespace CliEnvironment
