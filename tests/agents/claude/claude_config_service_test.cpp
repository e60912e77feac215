#include "agents/claude/claude_config_service.h"
#include "agents/cli/provider_account_environment.h"
#include "test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::optional<ClaudeEffort> effortIn(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return ClaudeConfigService::findEffort(
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

} // namespace

TEST(ClaudeConfigService, FindsTheEffortWhereverTheSettingsKeepIt)
{
    const struct {
        const char *json;
        std::optional<ClaudeEffort> expected;
    } cases[] = {
        { R"({"effortLevel": "HIGH"})", ClaudeEffort::High },
        { R"({"reasoning": {"level": " max "}})", ClaudeEffort::Max },
        { R"({"Reasoning": {"effort": "low", "level": "max"}})", ClaudeEffort::Low },
        { R"({"effort": "turbo", "nested": {"effortLevel": "extra-high"}})", ClaudeEffort::Xhigh },
        { R"({"model": "x", "profiles": [{"name": "a"}, {"defaultEffort": "ultra_code"}]})", ClaudeEffort::Ultracode },
        { R"({"effortLevel": 3, "reasoning": "high"})", std::nullopt },
        { R"([{"effort": "medium"}])", ClaudeEffort::Medium },
        { R"({"effort": "turbo"})", std::nullopt },
    };
    for (const auto &test : cases)
        EXPECT_EQ(effortIn(test.json), test.expected) << test.json;
}

TEST(ClaudeConfigService, ReadsTheSettingsFileThenTheAccountFile)
{
    // The test's CLAUDE_CONFIG_DIR is the active configuration folder.
    const QString folder = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_FALSE(ClaudeConfigService::loadDefaultEffort()) << "no files";

    TestEnvironment::writeFile(folder + u"/.claude.json"_s, R"({"effortLevel": "low"})");
    TestEnvironment::writeFile(folder + u"/settings.json"_s, "{ not json");
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(), ClaudeEffort::Low)
        << "an unparsable settings file is passed over";

    TestEnvironment::writeFile(folder + u"/settings.json"_s, R"({"theme": "dark"})");
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(), ClaudeEffort::Low) << "no effort in the settings file";

    TestEnvironment::writeFile(folder + u"/settings.json"_s, R"({"effortLevel": "max"})");
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(), ClaudeEffort::Max) << "the settings file comes first";
}

TEST(ClaudeConfigService, ReadsTheActiveConfigurationFolder)
{
    const QString home = TestEnvironment::scratchHome();
    TestEnvironment::writeFile(home + u"/.claude/settings.json"_s, R"({"effortLevel": "low"})");
    TestEnvironment::writeFile(home + u"/.claude.json"_s, R"({"effortLevel": "high"})");
    TestEnvironment::writeFile(home + u"/other/settings.json"_s, R"({"effortLevel": "max"})");
    TestEnvironment::writeFile(home + u"/account/.claude.json"_s, R"({"effortLevel": "xhigh"})");

    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(home, std::nullopt), ClaudeEffort::Low) << "the defaults";
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(home, home + u"/other"_s), ClaudeEffort::Max);

    const QByteArray saved = qgetenv("CLAUDE_CONFIG_DIR");
    qputenv("CLAUDE_CONFIG_DIR", (home + u"/other"_s).toUtf8());
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(), ClaudeEffort::Max) << "CLAUDE_CONFIG_DIR";
    ProviderAccountEnvironment::shared().setClaudeConfigDirectory(home + u"/account"_s);
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(), ClaudeEffort::Xhigh) << "the active account's folder wins";
    ProviderAccountEnvironment::shared().setClaudeConfigDirectory(std::nullopt);
    qunsetenv("CLAUDE_CONFIG_DIR");
    EXPECT_EQ(ClaudeConfigService::loadDefaultEffort(), ClaudeEffort::Low) << "without any, the home folder";
    qputenv("CLAUDE_CONFIG_DIR", saved);
}
