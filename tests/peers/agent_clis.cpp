#include "agent_clis.h"

#include "json/json_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace AgentClis {

QString name(AgentCli cli)
{
    switch (cli) {
    case AgentCli::Claude:
        return u"claude"_s;
    case AgentCli::Codex:
        return u"codex"_s;
    }
    return {};
}

QString installFolder()
{
    const QString configured = qEnvironmentVariable("CORVANE_AGENT_CLIS_DIR").trimmed();
    return configured.isEmpty() ? QStringLiteral(CORVANE_AGENT_CLIS_DIR) : configured;
}

std::expected<QString, QString> executable(AgentCli cli)
{
    const QString folder = installFolder();
    const QFileInfo launcher(QDir(folder).filePath(u"node_modules/.bin/"_s + name(cli)));
    if (launcher.exists() && launcher.isExecutable())
        return launcher.absoluteFilePath();
    return std::unexpected(u"The %1 CLI is not installed under %2: run scripts/install-agent-clis.sh <build folder> "
                           "(make test does)."_s.arg(name(cli), folder));
}

QString installedVersion(AgentCli cli)
{
    const QString package = cli == AgentCli::Claude ? u"@anthropic-ai/claude-code"_s : u"@openai/codex"_s;
    QFile manifest(QDir(installFolder()).filePath(u"node_modules/"_s + package + u"/package.json"_s));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    const auto json = JsonAccess::parseObject(manifest.readAll());
    return json ? JsonAccess::string(*json, "version"_L1).value_or(QString()) : QString();
}

} // namespace AgentClis
