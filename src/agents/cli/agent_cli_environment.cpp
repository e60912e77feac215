#include "agents/cli/agent_cli_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace AgentCLIEnvironment {

namespace {

QString userDatabaseHome()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

// The global prefix npm installs into when the user changed it: $NPM_CONFIG_PREFIX, or the
// "prefix" line of ~/.npmrc. The default prefix (/usr/local) is among the fixed folders.
QStringList npmGlobalBinFolders(const LocationContext &context)
{
    QStringList folders;
    const auto addPrefix = [&](QString prefix) {
        prefix = prefix.trimmed();
        if (prefix.startsWith(u"~/"_s))
            prefix = context.homeDirectory + prefix.mid(1);
        if (QDir::isAbsolutePath(prefix))
            folders.append(prefix + u"/bin"_s);
    };
    for (const QString &name : { u"NPM_CONFIG_PREFIX"_s, u"npm_config_prefix"_s }) {
        if (context.environment.contains(name))
            addPrefix(context.environment.value(name));
    }
    QFile npmrc(context.homeDirectory + u"/.npmrc"_s);
    if (npmrc.open(QIODevice::ReadOnly)) {
        static const QRegularExpression prefixLine(u"^\\s*prefix\\s*=\\s*(.+?)\\s*$"_s);
        for (const QByteArray &line : npmrc.readAll().split('\n')) {
            const auto match = prefixLine.match(QString::fromUtf8(line));
            if (match.hasMatch())
                addPrefix(match.captured(1).remove(u'"'));
        }
    }
    return folders;
}

QStringList installFolders(const LocationContext &context)
{
    const QString &home = context.homeDirectory;
    QStringList folders{ home + u"/.local/bin"_s, home + u"/.claude/local"_s, home + u"/.bun/bin"_s,
        home + u"/.npm-global/bin"_s };
    folders += npmGlobalBinFolders(context);
    folders += { home + u"/.volta/bin"_s, home + u"/.asdf/shims"_s, home + u"/.asdf/bin"_s, home + u"/.mise/shims"_s,
        home + u"/bin"_s, u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s, u"/usr/sbin"_s,
        u"/sbin"_s };
    return folders;
}

// One folder per node version under `root`, in plain text order of the version names.
QStringList nodeVersionFolders(const QString &root, const QString &subPath)
{
    QStringList names
        = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    QStringList folders;
    for (const QString &name : std::as_const(names))
        folders.append(root + u'/' + name + u'/' + subPath);
    return folders;
}

// The text of the configuration files a child of `agent` reads, in the folder its environment names
// (or the default one under the home folder): Codex's config.toml; Claude's settings.json and its
// .claude.json (MCP servers), which lies in the home folder unless CLAUDE_CONFIG_DIR is set.
QString configurationText(ChildAgent agent, const QProcessEnvironment &environment, const LocationContext &context)
{
    const bool codex = agent == ChildAgent::Codex;
    const QString configured = environment.value(codex ? u"CODEX_HOME"_s : u"CLAUDE_CONFIG_DIR"_s).trimmed();
    const QString folder
        = configured.isEmpty() ? context.homeDirectory + (codex ? u"/.codex"_s : u"/.claude"_s) : configured;
    const QStringList files = codex
        ? QStringList{ folder + u"/config.toml"_s }
        : QStringList{ folder + u"/settings.json"_s,
              (configured.isEmpty() ? context.homeDirectory : folder) + u"/.claude.json"_s };
    QString text;
    for (const QString &path : files) {
        QFile file(path);
        constexpr qint64 largestConfiguration = 16 * 1024 * 1024;
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.read(largestConfiguration)) + u'\n';
    }
    return text;
}

bool namesVariable(const QString &text, const QString &name)
{
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        const auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
        const qsizetype end = at + name.size();
        if ((at == 0 || !isNamePart(text.at(at - 1))) && (end == text.size() || !isNamePart(text.at(end))))
            return true;
    }
    return false;
}

} // namespace

bool isForeignCredential(const QString &name, ChildAgent agent)
{
    if (agent == ChildAgent::Codex)
        return name.startsWith(u"ANTHROPIC_"_s) || name == u"CLAUDE_CODE_OAUTH_TOKEN"_s;
    return name.startsWith(u"OPENAI_"_s)
        || (name.startsWith(u"CODEX_"_s) && (name.contains(u"KEY"_s) || name.contains(u"TOKEN"_s)));
}

LocationContext LocationContext::current()
{
    return { userDatabaseHome(), QProcessEnvironment::systemEnvironment() };
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QStringList searchDirectories(const QStringList &extraFolders, const LocationContext &context)
{
    QStringList result;
    QSet<QString> seen;
    const auto consider = [&](const QString &candidate) {
        const QString path = candidate.trimmed();
        if (path.isEmpty() || seen.contains(path) || !QFileInfo(path).isDir())
            return;
        result.append(path);
        seen.insert(path);
    };

    for (const QString &folder : extraFolders)
        consider(folder);
    if (context.environment.contains(u"PATH"_s)) {
        for (const QString &entry : context.environment.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts))
            consider(entry);
    }
    for (const QString &folder : installFolders(context))
        consider(folder);
    for (const QString &folder : nodeVersionFolders(context.homeDirectory + u"/.nvm/versions/node"_s, u"bin"_s))
        consider(folder);
    for (const QString &folder :
        nodeVersionFolders(context.homeDirectory + u"/.fnm/node-versions"_s, u"installation/bin"_s))
        consider(folder);
    return result;
}

QProcessEnvironment childEnvironment(const QString &executable, const QHash<QString, QString> &cliVariables,
    const QHash<QString, QString> &overrides, const LocationContext &context, std::optional<ChildAgent> agent)
{
    QProcessEnvironment environment = context.environment;
    if (agent) {
        QStringList foreign;
        for (const QString &name : environment.keys()) {
            if (isForeignCredential(name, *agent))
                foreign.append(name);
        }
        if (!foreign.isEmpty()) {
            QProcessEnvironment own = environment;
            for (const QHash<QString, QString> *variables : { &cliVariables, &overrides }) {
                for (auto it = variables->cbegin(); it != variables->cend(); ++it)
                    own.insert(it.key(), it.value());
            }
            const QString configuration = configurationText(*agent, own, context);
            for (const QString &name : std::as_const(foreign)) {
                if (!namesVariable(configuration, name))
                    environment.remove(name);
            }
        }
    }

    // A bare name has no folder to put first.
    const QString executableFolder = executable.contains(u'/') ? QFileInfo(executable).path() : QString();
    const QStringList searchPath = searchDirectories({ executableFolder }, context);
    if (!searchPath.isEmpty())
        environment.insert(u"PATH"_s, searchPath.join(u':'));

    if (environment.value(u"HOME"_s).trimmed().isEmpty())
        environment.insert(u"HOME"_s, context.homeDirectory);

    for (const QHash<QString, QString> *variables : { &cliVariables, &overrides }) {
        for (auto it = variables->cbegin(); it != variables->cend(); ++it)
            environment.insert(it.key(), it.value());
    }
    return environment;
}

QProcessEnvironment terminalEnvironment(const QString &executable, const LocationContext &context)
{
    QProcessEnvironment environment = context.environment;
    environment.insert(u"PATH"_s, childEnvironment(executable, {}, {}, context).value(u"PATH"_s));
    return environment;
}

} // namespace AgentCLIEnvironment
