#pragma once

#include "accounts/tools/cli_tool_records.h"

#include <QByteArrayView>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// Which version of an agent CLI is installed, which one the npm registry lists as the latest, and
// how the installed copy is brought up to date; and running that update. Stateless: every call
// starts its child or its request afresh. The blocking calls are for worker threads only.
namespace CLIToolUpdateProbe {

// The registry's default base address (Preferences::cliToolsRegistryAddress names another). Only an
// https address is used, or an http one on the loopback interface (for tests).
inline constexpr QLatin1StringView defaultRegistryAddress{ "https://registry.npmjs.org" };

inline constexpr std::chrono::milliseconds versionTimeLimit{ 15'000 };
inline constexpr std::chrono::milliseconds installTimeLimit{ 300'000 };
inline constexpr std::chrono::milliseconds registryTimeLimit{ 20'000 };

// What the probe looks at. `current()` is the application's own; tests give their own.
struct Context {
    // The tool's executable as located (links not resolved); none when it is not installed.
    std::function<std::optional<QString>(CLITool)> locate;
    // The application's environment, the base of every child's.
    QProcessEnvironment environment;
    // The children's working folder.
    QString homeDirectory;
    QString registryBaseAddress;
    // The program that opens an application folder (the desktop's opener).
    QString applicationOpener;
    std::chrono::milliseconds versionLimit = versionTimeLimit;
    std::chrono::milliseconds installLimit = installTimeLimit;

    static Context current();
};

// A successful probe of one tool.
struct Status {
    QString installed; // digits.digits.digits
    QString latest;
    CLIToolInstallMethod method;
    bool operator==(const Status &) const = default;
};

// The outcome of one child.
struct RunResult {
    bool succeeded = false; // exited by itself with status 0 within its time limit
    QString output; // standard output and standard error as they arrived, or why it failed
    bool operator==(const RunResult &) const = default;
};

// The installed and the latest version with the update method; none when the tool is not found,
// its "--version" (run in the environment the runners give the CLI) fails or names no version, or
// the registry gives no usable answer. Blocks.
std::optional<Status> status(CLITool tool, const Context &context);
// The installed version alone, read as the probe reads it. Blocks.
std::optional<QString> installedVersion(CLITool tool, const Context &context);
// Runs a command method within the context's install limit; a bundled tool runs nothing. Blocks.
RunResult runInstall(const CLIToolInstallMethod &method, const Context &context);
// Runs one child: the home folder as working folder, standard input the null device, the
// environment of childEnvironment(). Past the limit its process group is ended and the output ends
// with a "Timed out" line. Blocks.
RunResult run(const QString &executable, const QStringList &arguments, const QStringList &extraPath,
    std::chrono::milliseconds limit, const Context &context);
// The application's environment with PATH = the extra folders, the application's PATH (or the
// system folders without one), "/opt/homebrew/bin" and "/usr/local/bin"; and NO_COLOR, CI and
// HOMEBREW_NO_ENV_HINTS set to "1".
QProcessEnvironment childEnvironment(const QStringList &extraPath, const QProcessEnvironment &application);

// The registry's latest version of an npm package; none on any failure or after registryTimeLimit.
// Blocks (a request of its own on the calling thread).
std::optional<QString> fetchLatestVersion(const QString &package, const QString &registryBaseAddress);
// "<base>/<package>/latest", the package name unescaped; none for a base that is not https (or
// http on the loopback interface) or carries user information, a query or a fragment.
std::optional<QUrl> latestVersionUrl(const QString &registryBaseAddress, const QString &package);
// The version of a registry answer: status 200, a JSON object whose "version" text holds a
// digits.digits.digits run.
std::optional<QString> parseLatestVersion(int httpStatus, QByteArrayView body);
// The registry address of the setting, the default when it is unset or blank.
QString configuredRegistryAddress();

// The first digits.digits.digits run of the text.
std::optional<QString> extractVersion(const QString &text);
std::optional<QString> extractVersion(QStringView text);
QList<int> versionComponents(const QString &version);
// Whether `a` is a higher version than `b` (missing components count as 0).
bool isNewer(const QString &a, const QString &b);

// How the tool at `locatedPath` is updated: through the application folder it lies in, Homebrew,
// npm (Codex) or the CLI's own "update".
CLIToolInstallMethod installMethod(CLITool tool, const QString &locatedPath);
// The same with `brew` as found (none: not installed).
CLIToolInstallMethod installMethod(CLITool tool, const QString &locatedPath, const std::optional<QString> &brew);
// The `brew` executable in the usual prefixes; none when there is none.
std::optional<QString> homebrewExecutable();

} // namespace CLIToolUpdateProbe
