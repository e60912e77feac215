// What the window takes from the installed `codex` beyond its runs: the models of the CLI's own
// cache in the picker, and the plan's rate limits in the usage figures.

#include "built_features.h"
#include "test_environment.h"
#include "test_ports.h"
#include "viewmodel/services/production_ports.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Signed in as far as the window knows; the model list is the production port's, reading the
// cache in the context's CODEX_HOME.
class CachedModelsCodex final : public CodexCLIPort
{
public:
    explicit CachedModelsCodex(const ClaudeCLIService::LocationContext &context)
        : m_real(ProductionPorts::codexCLI([context] { return context; }))
    { }
    CodexConnection::Status loginStatus() override
    {
        return CodexConnection::Connected{ u"/bin/codex"_s, u"Connected with ChatGPT"_s };
    }
    QList<ClaudeModelOption> loadCachedModels() override { return m_real->loadCachedModels(); }
    void respondToApproval(const QUuid &, const AgentApprovalRequest::RequestID &, AgentApprovalChoice) override { }

private:
    std::shared_ptr<CodexCLIPort> m_real;
};

// Answers the rate-limit reads with whatever the test sets.
class RateLimitCodex final : public CodexCLIPort
{
public:
    std::optional<CodexRateLimitUsage> limits;
    CodexConnection::Status loginStatus() override { return CodexConnection::BinaryMissing{}; }
    QList<ClaudeModelOption> loadCachedModels() override { return {}; }
    std::optional<CodexRateLimitUsage> fetchRateLimits() override { return limits; }
    void respondToApproval(const QUuid &, const AgentApprovalRequest::RequestID &, AgentApprovalChoice) override { }
};

QStringList codexModelIDs(const QList<ClaudeModelOption> &models)
{
    QStringList ids;
    for (const ClaudeModelOption &model : models) {
        if (providerForModelID(model.id) == AIProvider::Codex)
            ids.append(model.id);
    }
    return ids;
}

} // namespace

TEST(CodexCliPort, ThePickerListsTheModelsOfTheClisCache)
{
    const QString codexHome = TestEnvironment::scratchHome() + u"/codex-home"_s;
    TestEnvironment::writeFile(
        codexHome + u"/models_cache.json"_s, TestEnvironment::readFixture(u"codex-cli/models_cache.json"_s));
    QProcessEnvironment environment;
    environment.insert(u"CODEX_HOME"_s, codexHome);
    const ClaudeCLIService::LocationContext context{ TestEnvironment::scratchHome(), environment };

    TestPorts ports;
    Services services = ports.services();
    services.codex = std::make_shared<CachedModelsCodex>(context);
    Built<StreamFeatures> window(services);
    window.auth.beginCodexConnectionCheck();
    settleBackgroundWork();

    // The cache's listed models, newest generation first, instead of the built-in list.
    EXPECT_EQ(codexModelIDs(window.settings.state().availableModels.get()),
        (QStringList{ u"gpt-6.1-sol"_s, u"gpt-6.1-terra"_s, u"gpt-6-luna"_s, u"gpt-6-sol"_s, u"gpt-5.6-sol"_s,
            u"gpt-5.5"_s, u"codex-mini-latest"_s }));
}

TEST(CodexCliPort, RateLimitReadsStampTheFiguresOnlyWhenTheyChange)
{
    TestPorts ports;
    const auto codex = std::make_shared<RateLimitCodex>();
    Services services = ports.services();
    services.codex = codex;
    Built<StreamFeatures> window(services);
    // The window reads the limits through its Codex port.
    window.usage.readCodexRateLimits = [codex] { return codex->fetchRateLimits(); };
    const UsageState &usage = window.usage.state();
    int finished = 0;
    const auto refresh = [&] {
        const int before = finished;
        window.usage.refreshUsageData(false, true, [&] { ++finished; });
        EXPECT_TRUE(waitUntil([&] {
            settleBackgroundWork();
            return finished > before;
        }));
    };

    refresh();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(usage.codexRateLimitUsage.get()) << "nothing read, nothing shown";
    EXPECT_FALSE(usage.codexUsageLastUpdatedAt.get());

    CodexRateLimitUsage limits;
    limits.primary = CodexRateLimitWindow{ 42, 300, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    limits.planDisplayName = u"Pro"_s;
    codex->limits = limits;
    refresh();
    EXPECT_EQ(usage.codexRateLimitUsage.get(), limits);
    const std::optional<QDateTime> stamped = usage.codexUsageLastUpdatedAt.get();
    ASSERT_TRUE(stamped);
    EXPECT_EQ(*stamped, ports.clock->now());

    // The same limits later, then a read that fails: the figures and their time stay.
    ports.clock->advance(std::chrono::minutes(5));
    refresh();
    codex->limits.reset();
    refresh();
    EXPECT_EQ(usage.codexRateLimitUsage.get(), limits);
    EXPECT_EQ(usage.codexUsageLastUpdatedAt.get(), stamped);

    limits.primary->usedPercent = 43;
    codex->limits = limits;
    refresh();
    EXPECT_EQ(usage.codexRateLimitUsage.get(), limits);
    EXPECT_EQ(usage.codexUsageLastUpdatedAt.get(), ports.clock->now());
    EXPECT_EQ(finished, 5);
}
