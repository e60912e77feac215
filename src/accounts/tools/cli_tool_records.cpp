#include "accounts/tools/cli_tool_records.h"

using namespace Qt::StringLiterals;

QString rawValue(CLITool tool)
{
    switch (tool) {
    case CLITool::ClaudeCode:
        return u"claudeCode"_s;
    case CLITool::Codex:
        return u"codex"_s;
    }
    return {};
}

std::optional<CLITool> cliToolFromRawValue(const QString &raw)
{
    for (const CLITool tool : allCLITools) {
        if (rawValue(tool) == raw)
            return tool;
    }
    return std::nullopt;
}

QString displayName(CLITool tool)
{
    return tool == CLITool::Codex ? u"Codex"_s : u"Claude Code"_s;
}

QString npmPackage(CLITool tool)
{
    return tool == CLITool::Codex ? u"@openai/codex"_s : u"@anthropic-ai/claude-code"_s;
}

QString homebrewName(CLITool tool)
{
    return tool == CLITool::Codex ? u"codex"_s : u"claude-code"_s;
}

std::optional<QString> CLIToolInstallMethod::commandLine() const
{
    const Command *run = command();
    if (!run)
        return std::nullopt;
    return (QStringList{ run->executable } + run->arguments).join(u' ');
}
