#include "agents/codex/codex_cli_location.h"

#include "agents/cli/provider_account_environment.h"
#include "agents/codex/detail/codex_logging.h"
#include "platform/child_process.h"

#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace CodexCLIService {

namespace {

// The executables found, by what the search looked at (home folder and PATH).
struct RememberedPaths {
    QMutex lock;
    QHash<QString, QString> byContext;
};

RememberedPaths &rememberedPaths()
{
    static RememberedPaths paths;
    return paths;
}

QString contextKey(const LocationContext &context)
{
    return context.homeDirectory + u'\n' + context.environment.value(u"PATH"_s);
}

} // namespace

bool isWorkingBinary(const QString &path, const LocationContext &context)
{
    ChildProcess check(
        { path, { u"--version"_s }, childEnvironment(path, {}, context), {}, {}, versionCheckTimeLimit },
        [](QByteArrayView) {}, [](QByteArrayView) {});
    if (!check.start())
        return false;
    const ChildExit exit = check.waitForFinished();
    if (exit.timedOut)
        qCInfo(lcCodexCLI) << path << "did not answer --version in time";
    return !exit.timedOut && !exit.endedBySignal && exit.status == 0;
}

std::optional<QString> resolveBinaryPath(const LocationContext &context)
{
    RememberedPaths &remembered = rememberedPaths();
    const QString key = contextKey(context);
    {
        const QMutexLocker locker(&remembered.lock);
        const QString known = remembered.byContext.value(key);
        if (!known.isEmpty() && AgentCLIEnvironment::isExecutableFile(known))
            return known;
    }

    QStringList candidates{ context.homeDirectory + u"/.codex/bin/codex"_s, u"/usr/local/bin/codex"_s };
    for (const QString &folder : AgentCLIEnvironment::searchDirectories({}, context))
        candidates.append(folder + u"/codex"_s);
    for (const QString &candidate : std::as_const(candidates)) {
        if (!AgentCLIEnvironment::isExecutableFile(candidate) || !isWorkingBinary(candidate, context))
            continue;
        const QMutexLocker locker(&remembered.lock);
        remembered.byContext.insert(key, candidate);
        return candidate;
    }
    return std::nullopt;
}

std::optional<QString> resolveBinaryPath()
{
    return resolveBinaryPath(LocationContext::current());
}

QProcessEnvironment childEnvironment(
    const QString &executable, const QHash<QString, QString> &overrides, const LocationContext &context)
{
    return AgentCLIEnvironment::childEnvironment(executable,
        ProviderAccountEnvironment::shared().codexEnvironmentOverrides(), overrides, context,
        AgentCLIEnvironment::ChildAgent::Codex);
}

QProcessEnvironment childEnvironment(const QString &executable, const QHash<QString, QString> &overrides)
{
    return childEnvironment(executable, overrides, LocationContext::current());
}

QString codexHomeDirectory(const LocationContext &context)
{
    const QString configured = context.environment.value(u"CODEX_HOME"_s).trimmed();
    if (!configured.isEmpty())
        return configured;
    return context.homeDirectory + u"/.codex"_s;
}

QString codexHomeDirectory()
{
    return codexHomeDirectory(LocationContext::current());
}

} // namespace CodexCLIService
