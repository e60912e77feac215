#include "json_literal.h"
#include "storage/codex_model_cache.h"
#include "storage/codex_model_catalog.h"
#include "test_environment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

QString codexHome()
{
    return TestEnvironment::scratchHome() + u"/.codex"_s;
}

void writeCache(const QByteArray &content)
{
    TestEnvironment::writeFile(codexHome() + u"/models_cache.json"_s, content);
}

QJsonObject cacheFixture()
{
    return QJsonDocument::fromJson(TestEnvironment::readFixture(u"codex-cli/models_cache.json"_s)).object();
}

QStringList ids(const QList<ClaudeModelOption> &options)
{
    QStringList result;
    for (const ClaudeModelOption &option : options)
        result.append(option.id);
    return result;
}

ClaudeModelOption withID(const QString &id)
{
    ClaudeModelOption option;
    option.id = id;
    return option;
}

QList<ClaudeModelOption> options(const QStringList &modelIDs)
{
    QList<ClaudeModelOption> result;
    for (const QString &id : modelIDs)
        result.append(withID(id));
    return result;
}

const ClaudeModelOption &optionWithID(const QList<ClaudeModelOption> &options, const QString &id)
{
    static const ClaudeModelOption none;
    const auto found = std::ranges::find(options, id, &ClaudeModelOption::id);
    return found == options.end() ? none : *found;
}

} // namespace

TEST(CodexModelCache, ListedModelsComeNewestGenerationFirst)
{
    writeCache(TestEnvironment::readFixture(u"codex-cli/models_cache.json"_s));
    const QList<ClaudeModelOption> models = loadCachedModels(codexHome());
    // The hidden gpt-6-astra is neither offered nor replaced by the built-in entry; blank slugs,
    // models of other visibilities and the built-in list stay out.
    EXPECT_EQ(ids(models),
        (QStringList{ u"gpt-6.1-sol"_s, u"gpt-6.1-terra"_s, u"gpt-6-luna"_s, u"gpt-6-sol"_s, u"gpt-5.6-sol"_s,
            u"gpt-5.5"_s, u"codex-mini-latest"_s }));

    const ClaudeModelOption &sol = optionWithID(models, u"gpt-6.1-sol"_s);
    EXPECT_TRUE(sol.isRecommended);
    EXPECT_EQ(sol.cliArgument, u"gpt-6.1-sol"_s);
    EXPECT_EQ(sol.resolvedModelID, u"gpt-6.1-sol"_s);
    using enum ClaudeEffort;
    EXPECT_EQ(sol.supportedEfforts, (QList<ClaudeEffort>{ Low, Medium, High, Xhigh, Max, Ultra }))
        << "extra-high read leniently, an unknown level skipped";

    const ClaudeModelOption &luna = optionWithID(models, u"gpt-6-luna"_s);
    EXPECT_EQ(luna.label, u"gpt-6-luna"_s) << "a blank display name gives the slug";
    EXPECT_EQ(luna.detail, u"Codex coding model"_s);
    EXPECT_EQ(luna.contextLimitTokens, defaultCachedModelContextTokens);
    EXPECT_FALSE(luna.isRecommended);

    const ClaudeModelOption &terra = optionWithID(models, u"gpt-6.1-terra"_s);
    EXPECT_EQ(terra.contextLimitTokens, 500000) << "the larger window when no context_window is given";
    EXPECT_TRUE(terra.supportedEfforts.isEmpty()) << "a level list with a non-object element gives no efforts";
    EXPECT_EQ(optionWithID(models, u"gpt-6-sol"_s).label, u"GPT-6-Sol"_s) << "the slug is trimmed";
}

TEST(CodexModelCache, AstraIsAddedOnlyWhenTheCacheNeverMentionsIt)
{
    QJsonObject cache = cacheFixture();
    QJsonArray models = cache.value("models"_L1).toArray();
    for (qsizetype i = models.size() - 1; i >= 0; --i) {
        if (models[i].toObject().value("slug"_L1) == u"gpt-6-astra"_s)
            models.removeAt(i);
    }
    cache.insert("models"_L1, models);
    writeCache(QJsonDocument(cache).toJson());
    const QList<ClaudeModelOption> loaded = loadCachedModels(codexHome());
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_EQ(loaded.first(), codexModelCatalog().first());
    EXPECT_EQ(loaded.value(1).id, u"gpt-6.1-sol"_s);
}

TEST(CodexModelCache, UnusableCachesGiveTheBuiltInList)
{
    const QList<QByteArray> caches{
        "not json",
        R"([{"slug":"gpt-5.5","visibility":"list"}])",
        R"({"models":{"slug":"gpt-5.5"}})",
        R"({"models":[{"slug":"gpt-5.5","visibility":"list"}, 7]})",
        R"({"models":[{"slug":"gpt-5.5","visibility":"hide"},{"slug":"gpt-6-sol"}]})",
        R"({"models":[{"slug":" ","visibility":"list"}]})",
    };
    for (const QByteArray &cache : caches) {
        writeCache(cache);
        EXPECT_EQ(loadCachedModels(codexHome()), codexModelCatalog()) << cache.constData();
    }
    EXPECT_EQ(loadCachedModels(codexHome() + u"/missing"_s), codexModelCatalog());
}

TEST(CodexModelCache, PrioritiesOrderModelsOfOtherShapes)
{
    writeCache(R"({"models":[
        {"slug":"mini-c","visibility":"list","priority":3},
        {"slug":"mini-none","visibility":"list"},
        {"slug":"mini-a","visibility":"list","priority":1},
        {"slug":"mini-text","visibility":"list","priority":"0"},
        {"slug":"gpt-6-astra","visibility":"list","priority":8}]})");
    const QList<ClaudeModelOption> models = loadCachedModels(codexHome());
    EXPECT_EQ(ids(models), (QStringList{ u"gpt-6-astra"_s, u"mini-a"_s, u"mini-c"_s, u"mini-none"_s, u"mini-text"_s }));
    EXPECT_TRUE(optionWithID(models, u"mini-a"_s).isRecommended);
    EXPECT_FALSE(optionWithID(models, u"gpt-6-astra"_s).isRecommended);
}

TEST(CodexModelCache, ArrangeModels)
{
    struct Case {
        const char *name;
        QStringList input;
        QStringList expected;
    };
    const QList<Case> cases{
        { "TheCurrentLineUp",
            { u"gpt-5.5"_s, u"gpt-6-sol"_s, u"gpt-5.6-luna"_s, u"gpt-6.1-terra"_s, u"gpt-6-astra"_s, u"gpt-5.6-sol"_s,
                u"gpt-6-luna"_s, u"gpt-5.6-terra"_s, u"gpt-6.1-sol"_s },
            { u"gpt-6-astra"_s, u"gpt-6.1-sol"_s, u"gpt-6.1-terra"_s, u"gpt-6-luna"_s, u"gpt-6-sol"_s, u"gpt-5.6-sol"_s,
                u"gpt-5.6-terra"_s, u"gpt-5.6-luna"_s, u"gpt-5.5"_s } },
        { "UnrankedFamily", { u"gpt-5-codex"_s, u"gpt-5.1-codex"_s }, { u"gpt-5.1-codex"_s, u"gpt-5-codex"_s } },
        { "OtherShapesLastInTheirOrder", { u"gpt-4o"_s, u"gpt-5"_s, u"codex-mini-latest"_s, u"GPT-6-sol"_s },
            { u"gpt-5"_s, u"gpt-4o"_s, u"codex-mini-latest"_s, u"GPT-6-sol"_s } },
        { "ALongerVersionIsNewer", { u"gpt-6-sol"_s, u"gpt-6.0-sol"_s, u"gpt-6-sol-x"_s },
            { u"gpt-6.0-sol"_s, u"gpt-6-sol"_s, u"gpt-6-sol-x"_s } },
        { "NoVersionAtAll", { u"o3"_s, u"codex-mini"_s }, { u"o3"_s, u"codex-mini"_s } },
        { "HugeVersionPiecesAreDropped", { u"gpt-99999999999999999999-sol"_s, u"o4"_s },
            { u"gpt-99999999999999999999-sol"_s, u"o4"_s } },
    };
    for (const Case &test : cases)
        EXPECT_EQ(ids(arrangeModels(options(test.input))), test.expected) << test.name;
}

TEST(CodexModelCache, IsNewerVersion)
{
    struct Case {
        QList<qint64> a;
        QList<qint64> b;
        bool newer;
    };
    const QList<Case> cases{
        { { 6, 1 }, { 6 }, true },
        { { 6 }, { 6, 1 }, false },
        { { 6, 1 }, { 6, 1 }, false },
        { { 5, 10 }, { 5, 9, 9 }, true },
        { { 5 }, {}, true },
    };
    for (const Case &test : cases)
        EXPECT_EQ(isNewerVersion(test.a, test.b), test.newer) << test.a.size() << " " << test.b.size();
}

TEST(CodexModelCache, ModelOptionNeedsASlug)
{
    EXPECT_FALSE(modelOption(jsonObject(R"({"display_name":"GPT"})")));
    EXPECT_FALSE(modelOption(jsonObject(R"({"slug":7})")));
    const auto option = modelOption(jsonObject(R"({"slug":"gpt-7","context_window":-5,"priority":1.9})"));
    ASSERT_TRUE(option);
    EXPECT_TRUE(option->isRecommended) << "the integer part of the priority";
    EXPECT_EQ(option->contextLimitTokens, 1);
}
