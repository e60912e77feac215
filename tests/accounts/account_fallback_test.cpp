#include "accounts/account_fallback.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double unmeasured = -1; // no usage entry

// One account of a fallback case and what is known of it.
struct Candidate {
    enum State { SignedIn, NeverSignedIn, SignedOut, UsageWithoutWindows };
    Candidate(const char *id, double remaining = unmeasured, State state = SignedIn)
        : id(id)
        , remaining(remaining)
        , state(state)
    { }
    const char *id;
    double remaining; // its usage's smallest remaining fraction
    State state;
};

struct FallbackCase {
    const char *name;
    std::vector<Candidate> accounts; // the first one is the provider's primary account
    const char *current;
    const char *expected; // nullptr: no fallback
};

class Fallback : public testing::TestWithParam<FallbackCase>
{
};

TEST_P(Fallback, PicksTheAccountWithTheMostRoomLeft)
{
    QList<ProviderAccount> accounts;
    QHash<QString, ProviderAccountIdentity> identities;
    QHash<QString, ProviderAccountUsage> usage;
    QSet<QString> signedOut;
    for (const Candidate &candidate : GetParam().accounts) {
        const QString id = QString::fromLatin1(candidate.id);
        accounts.append({ id, AccountProvider::Codex, std::nullopt, QDateTime() });
        if (candidate.state != Candidate::NeverSignedIn)
            identities.insert(id, { id + u"@example.com"_s, std::nullopt, std::nullopt, std::nullopt });
        if (candidate.state == Candidate::SignedOut)
            signedOut.insert(id);
        if (candidate.remaining != unmeasured)
            usage.insert(id,
                { { ProviderUsageWindow{ u"5-hour"_s, 300, candidate.remaining, std::nullopt, false } }, std::nullopt,
                    QDateTime() });
        if (candidate.state == Candidate::UsageWithoutWindows)
            usage.insert(id, { {}, std::nullopt, QDateTime() });
    }

    const auto picked = AccountFallback::pickFallbackAccount(
        accounts, QString::fromLatin1(GetParam().current), { identities, usage, signedOut });

    if (GetParam().expected == nullptr)
        EXPECT_FALSE(picked) << picked->id.toStdString();
    else
        EXPECT_EQ(picked.value_or(ProviderAccount()).id, QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Accounts, Fallback,
    testing::Values(FallbackCase{ "ExhaustedPrimaryIsDroppedAndTheRoomiestWins",
                        { { "primary", 0.004 }, { "current", 0.0 }, { "a", 0.4 }, { "b", 0.7 } }, "current", "b" },
        FallbackCase{
            "TieGoesToTheEarlierAccount", { { "primary", 0.5 }, { "current" }, { "a", 0.5 } }, "current", "primary" },
        FallbackCase{
            "AtTheThresholdIsExhausted", { { "primary", 0.005 }, { "current" }, { "a", 0.0051 } }, "current", "a" },
        FallbackCase{ "OnlyExhaustedOthers", { { "primary", 0.005 }, { "current" } }, "current", nullptr },
        FallbackCase{ "NeverSignedInIsNeverChosen",
            { { "primary", unmeasured, Candidate::NeverSignedIn }, { "current" } }, "current", nullptr },
        FallbackCase{
            "SignedOutIsNeverChosen", { { "primary", 0.9, Candidate::SignedOut }, { "current" } }, "current", nullptr },
        FallbackCase{
            "UnmeasuredStaysButRanksBelowMeasured", { { "primary" }, { "current" }, { "a", 0.1 } }, "current", "a" },
        FallbackCase{ "UnmeasuredIsTakenWhenAlone", { { "primary" }, { "current" } }, "current", "primary" },
        FallbackCase{ "UsageWithoutWindowsCountsAsUnmeasured",
            { { "primary", unmeasured, Candidate::UsageWithoutWindows }, { "current" }, { "a", 0.2 } }, "current",
            "a" },
        FallbackCase{ "TheCurrentAccountIsNeverItsOwnFallback", { { "current", 0.9 } }, "current", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FallbackScore, IsTheSmallestRemainingFractionOrMinusOne)
{
    EXPECT_EQ(AccountFallback::fallbackScore(std::nullopt), -1.0);
    EXPECT_EQ(AccountFallback::fallbackScore(ProviderAccountUsage{}), -1.0);
    const ProviderAccountUsage twoWindows{ { { u"5-hour"_s, 300, 0.8, std::nullopt, false },
                                               { u"Weekly"_s, 10080, 0.3, std::nullopt, false } },
        std::nullopt, QDateTime() };
    EXPECT_DOUBLE_EQ(AccountFallback::fallbackScore(twoWindows), 0.3);
}

} // namespace
