#include "agents/claude/claude_cli_location.h"

#include "agents/cli/provider_account_environment.h"

using namespace Qt::StringLiterals;

namespace ClaudeCLIService {

std::optional<QString> locateClaudeExecutable(const LocationContext &context)
{
    const QStringList fixedCandidates{ context.homeDirectory + u"/.local/bin/claude"_s,
        context.homeDirectory + u"/.claude/local/claude"_s, u"/opt/homebrew/bin/claude"_s, u"/usr/local/bin/claude"_s };
    for (const QString &candidate : fixedCandidates) {
        if (AgentCLIEnvironment::isExecutableFile(candidate))
            return candidate;
    }
    for (const QString &folder : AgentCLIEnvironment::searchDirectories({}, context)) {
        const QString candidate = folder + u"/claude"_s;
        if (AgentCLIEnvironment::isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> locateClaudeExecutable()
{
    return locateClaudeExecutable(LocationContext::current());
}

QProcessEnvironment childProcessEnvironment(
    const QString &executable, const QHash<QString, QString> &overrides, const LocationContext &context)
{
    return AgentCLIEnvironment::childEnvironment(executable,
        ProviderAccountEnvironment::shared().claudeEnvironmentOverrides(), overrides, context,
        AgentCLIEnvironment::ChildAgent::Claude);
}

QProcessEnvironment childProcessEnvironment(const QString &executable, const QHash<QString, QString> &overrides)
{
    return childProcessEnvironment(executable, overrides, LocationContext::current());
}

} // namespace ClaudeCLIService
