#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The agent command-line tools whose updates the application offers, in the order they are
// checked and listed.
enum class CLITool {
    ClaudeCode, // "claudeCode"
    Codex, // "codex"
};

QString rawValue(CLITool tool);
std::optional<CLITool> cliToolFromRawValue(const QString &raw);
// "Claude Code", "Codex".
QString displayName(CLITool tool);
// The npm package the registry lists the tool's releases under.
QString npmPackage(CLITool tool);
// The Homebrew formula or cask name.
QString homebrewName(CLITool tool);
inline constexpr CLITool allCLITools[] = { CLITool::ClaudeCode, CLITool::Codex };
inline size_t qHash(CLITool tool, size_t seed = 0)
{
    return qHash(static_cast<int>(tool), seed);
}

// How an installed tool is brought up to date.
struct CLIToolInstallMethod {
    // Run a program: the CLI's own updater or the package manager that installed it.
    struct Command {
        QString executable;
        QStringList arguments;
        QStringList extraPath; // folders put in front of PATH for that run
        bool operator==(const Command &) const = default;
    };
    // The tool lies inside an application folder that updates itself; `appPath` is that folder.
    struct BundledInApp {
        QString appPath;
        bool operator==(const BundledInApp &) const = default;
    };

    std::variant<Command, BundledInApp> value;
    bool operator==(const CLIToolInstallMethod &) const = default;

    const Command *command() const { return std::get_if<Command>(&value); }
    const BundledInApp *bundledInApp() const { return std::get_if<BundledInApp>(&value); }
    // The executable and its arguments joined with single blanks, as the user reads it; none for a
    // bundled tool.
    std::optional<QString> commandLine() const;
};
