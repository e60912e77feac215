#include "agent_clis.h"
#include "cli_run.h"
#include "test_environment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The corpus in tests/fixtures/corpus is what the pinned CLIs wrote (tests/peers/make_corpus.py).

namespace {

QJsonObject manifest()
{
    return QJsonDocument::fromJson(TestEnvironment::readFixture(u"corpus/manifest.json"_s)).object();
}

} // namespace

TEST(Corpus, WrittenByTheInstalledCliVersions)
{
    // Moving a pin without regenerating would leave the readers tested against old formats.
    const QJsonObject versions = manifest().value("cli_versions"_L1).toObject();
    for (const AgentCli cli : { AgentCli::Claude, AgentCli::Codex }) {
        const QString installed = AgentClis::installedVersion(cli);
        ASSERT_FALSE(installed.isEmpty()) << AgentClis::name(cli).toStdString() << " is not installed under "
                                          << AgentClis::installFolder().toStdString();
        EXPECT_EQ(versions.value(AgentClis::name(cli)).toString(), installed)
            << "regenerate the corpus with tests/peers/make_corpus.py after moving the pin of "
            << AgentClis::name(cli).toStdString();
    }
}

TEST(Corpus, EveryFileLiesWhereTheCliPutsItAndHoldsJsonLines)
{
    static const QRegularExpression claudeSession(uR"(^\.claude/projects/-home-dev-projects-[^/]+/[0-9a-f-]{36})"
                                                  uR"((\.jsonl|/subagents/agent-[0-9a-z]+\.(jsonl|meta\.json))$)"_s);
    static const QRegularExpression codexRollout(
        uR"(^\.codex/sessions/\d{4}/\d\d/\d\d/rollout-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-[0-9a-f-]{36}\.jsonl$)"_s);
    const QJsonObject cases = manifest().value("cases"_L1).toObject();
    ASSERT_FALSE(cases.isEmpty());
    for (auto it = cases.constBegin(); it != cases.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const bool claude = entry.value("agent"_L1).toString() == "claude"_L1;
        const QJsonArray files = entry.value("files"_L1).toArray();
        ASSERT_FALSE(files.isEmpty()) << it.key().toStdString();
        for (const QJsonValue &file : files) {
            const QString relative = file.toString();
            EXPECT_TRUE((claude ? claudeSession : codexRollout).match(relative).hasMatch()) << relative.toStdString();
            EXPECT_TRUE(relative.contains(entry.value("id"_L1).toString())) << relative.toStdString();
        }
        QStringList jsonLines;
        for (const char *key : { "files", "streams" }) {
            for (const QJsonValue &file : entry.value(QLatin1StringView(key)).toArray()) {
                if (!file.toString().endsWith(u".meta.json"_s))
                    jsonLines.append(file.toString());
            }
        }
        for (const QString &relative : jsonLines) {
            const QByteArray content = TestEnvironment::readFixture(u"corpus/"_s + relative);
            EXPECT_TRUE(content.endsWith('\n')) << relative.toStdString();
            EXPECT_GT(content.count('\n'), 0) << relative.toStdString();
            EXPECT_EQ(CliRunner::readJsonLines(TestEnvironment::fixturePath(u"corpus/"_s + relative)).size(),
                content.count('\n'))
                << relative.toStdString() << ": a line is no JSON object";
        }
    }
}
