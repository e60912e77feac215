#include "agent_clis.h"

#include <QDir>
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

} // namespace AgentClis
