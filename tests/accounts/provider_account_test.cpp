#include "accounts/provider_account.h"
#include "accounts/provider_account_usage.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ProviderAccount, JsonRoundTripKeepsEveryField)
{
    const ProviderAccount named{ u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, AccountProvider::Codex, u"Work"_s,
        QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 250), Qt::UTC) };
    EXPECT_EQ(ProviderAccount::fromJson(named.toJson()), named);

    const ProviderAccount unnamed{ named.id, AccountProvider::Claude, std::nullopt, named.addedAt };
    EXPECT_FALSE(unnamed.toJson().contains("nickname"_L1));
    EXPECT_EQ(ProviderAccount::fromJson(unnamed.toJson()), unnamed);
    // Seconds since 2001-01-01 UTC, as a number.
    EXPECT_DOUBLE_EQ(ProviderAccount::fromJson(jsonObject(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e",
        "provider": "claude", "addedAt": 86400.5})"))
                         ->addedAt.toMSecsSinceEpoch(),
        QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC).toMSecsSinceEpoch());
}

struct DecodeCase {
    const char *name;
    const char *json;
};

class ProviderAccountDecoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(ProviderAccountDecoding, RefusesTheRecord)
{
    EXPECT_FALSE(ProviderAccount::fromJson(jsonObject(GetParam().json)));
}

INSTANTIATE_TEST_SUITE_P(Accounts, ProviderAccountDecoding,
    testing::Values(DecodeCase{ "MissingId", R"({"provider": "claude", "addedAt": 1})" },
        DecodeCase{ "MissingDate", R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "provider": "claude"})" },
        DecodeCase{
            "UnknownProvider", R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "provider": "kimi", "addedAt": 1})" },
        // The id names the account's folder: a path or a primary id must not decode.
        DecodeCase{ "PathAsId", R"({"id": "../../../.ssh", "provider": "codex", "addedAt": 1})" },
        DecodeCase{ "PrimaryIdAsExtra", R"({"id": "codex-primary", "provider": "codex", "addedAt": 1})" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProviderAccount, BlankNicknameDecodesAsNone)
{
    const auto account = ProviderAccount::fromJson(jsonObject(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e",
        "provider": "codex", "addedAt": 1, "nickname": "  Team  "})"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->nickname, u"Team"_s);
    EXPECT_EQ(ProviderAccount::fromJson(jsonObject(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e",
                  "provider": "codex", "addedAt": 1, "nickname": " "})"))
                  ->nickname,
        std::nullopt);
}

TEST(ProviderAccount, PrimaryAccountsAreSynthesized)
{
    const ProviderAccount primary = ProviderAccount::primary(AccountProvider::Codex);
    EXPECT_EQ(primary.id, u"codex-primary"_s);
    EXPECT_TRUE(primary.isPrimary());
    EXPECT_EQ(primary.addedAt.date().year(), 1);
    // The same id under the other provider is not that provider's primary account.
    EXPECT_FALSE(
        (ProviderAccount{ u"codex-primary"_s, AccountProvider::Claude, std::nullopt, QDateTime() }.isPrimary()));

    const ProviderAccount extra = ProviderAccount::extra(AccountProvider::Claude, QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(extra.isPrimary());
    EXPECT_EQ(extra.id, extra.id.toLower());
    EXPECT_EQ(extra.id.size(), 36);
}

ProviderUsageWindow window(double remaining, std::optional<QDateTime> resetsAt = std::nullopt)
{
    return { u"w"_s, std::nullopt, remaining, std::move(resetsAt), false };
}

TEST(ProviderAccountUsage, LimitResetDateIsTheLatestResetOfTheExhaustedWindows)
{
    const QDateTime two = QDateTime(QDate(2026, 1, 1), QTime(14, 0), Qt::UTC);
    const QDateTime six = QDateTime(QDate(2026, 1, 1), QTime(18, 0), Qt::UTC);
    const QDateTime later = QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC);
    const ProviderAccountUsage usage{ { window(0.0, two), window(0.005, six), window(0.006, later), window(0.0) },
        std::nullopt, QDateTime() };
    EXPECT_EQ(usage.limitResetDate(), six);
    EXPECT_TRUE(usage.isExhausted());

    const ProviderAccountUsage almost{ { window(0.006, later) }, std::nullopt, QDateTime() };
    EXPECT_EQ(almost.limitResetDate(), std::nullopt);
    EXPECT_FALSE(almost.isExhausted());
    EXPECT_FALSE(ProviderAccountUsage{}.isExhausted());
    EXPECT_EQ(ProviderAccountUsage{}.minimumRemainingFraction(), std::nullopt);
}

TEST(ProviderAccountUsage, LimitMarkKeepsThePreviousPlan)
{
    const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    const ProviderAccountUsage marked
        = ProviderAccountUsage::limitReached(ProviderAccountUsage{ { window(0.5) }, u"Max"_s, QDateTime() }, now);
    ASSERT_EQ(marked.windows.size(), 1);
    EXPECT_EQ(marked.windows.first(), (ProviderUsageWindow{ u"Limit"_s, std::nullopt, 0.0, std::nullopt, false }));
    EXPECT_EQ(marked.plan, u"Max"_s);
    EXPECT_EQ(marked.fetchedAt, now);
    EXPECT_EQ(ProviderAccountUsage::limitReached(std::nullopt, now).plan, std::nullopt);
}

} // namespace
