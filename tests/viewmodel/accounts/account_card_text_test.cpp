#include "account_store_fixture.h"
#include "viewmodel/accounts/account_card_text.h"
#include "viewmodel/accounts/provider_auth_challenge_view_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace AccountCardText;

namespace {

ProviderUsageWindow window(const QString &title, double left, std::optional<QDateTime> resetsAt = std::nullopt)
{
    return { title, std::nullopt, left, resetsAt, false };
}

AccountFacts facts(const QString &id, std::optional<QString> email, QList<ProviderUsageWindow> windows = {})
{
    AccountFacts facts;
    facts.account = { id, AccountProvider::Claude, std::nullopt, QDateTime() };
    if (email)
        facts.identity = ProviderAccountIdentity{ email, std::nullopt, std::nullopt, std::nullopt };
    if (!windows.isEmpty())
        facts.usage = ProviderAccountUsage{ windows, std::nullopt, QDateTime() };
    return facts;
}

TEST(AccountCardText, CentreCapsuleAndSpokenSummary)
{
    AccountFacts spent = facts(accountA, u"a@x.io"_s, { window(u"5-hour"_s, 0.004), window(u"Weekly"_s, 0.6) });
    EXPECT_TRUE(spent.isAtLimit());
    EXPECT_EQ(centreText(spent), u"0%"_s);
    EXPECT_EQ(spokenSummary(spent, u"Work"_s), u"Work, limit reached, 0 percent left"_s);

    // At exactly 0.005 an account is at its limit; just above it is not. The centre rounds, the
    // spoken percent cuts.
    EXPECT_TRUE(facts(accountA, u"a"_s, { window(u"w"_s, 0.005) }).isAtLimit());
    EXPECT_FALSE(facts(accountA, u"a"_s, { window(u"w"_s, 0.0051) }).isAtLimit());
    AccountFacts active = facts(accountA, u"a"_s, { window(u"w"_s, 0.456), window(u"x"_s, 0.9), window(u"y"_s, 0.3) });
    active.isActive = true;
    EXPECT_EQ(centreText(active), u"30%"_s);
    active.usage->windows.removeLast();
    EXPECT_EQ(centreText(active), u"46%"_s);
    EXPECT_EQ(spokenSummary(active, u"Work"_s), u"Work, in use, 45 percent left"_s);

    AccountFacts none = facts(accountA, std::nullopt);
    EXPECT_EQ(centreText(none), u"—"_s);
    EXPECT_EQ(emptyWindowsText(none), u"Sign in to see this account’s limits."_s);
    none.identity = ProviderAccountIdentity{};
    EXPECT_EQ(emptyWindowsText(none), u"Limits unavailable."_s);
    none.refreshing = true;
    EXPECT_EQ(centreText(none), u"…"_s);
    EXPECT_EQ(emptyWindowsText(none), u"Reading limits…"_s);
}

TEST(AccountCardText, SubtitleRules)
{
    AccountFacts primary = facts(u"claude-primary"_s, std::nullopt);
    EXPECT_EQ(subtitle(primary), u"CLI login"_s);
    AccountFacts extra = facts(accountA, std::nullopt);
    EXPECT_EQ(subtitle(extra), u"Needs sign-in"_s);
    extra.identity = ProviderAccountIdentity{ u"a@x.io"_s, std::nullopt, u"Acme"_s, u"Pro"_s };
    EXPECT_EQ(subtitle(extra), u"Pro · Acme"_s);
    extra.usage = ProviderAccountUsage{ {}, u"Max 5x"_s, QDateTime() };
    EXPECT_EQ(subtitle(extra), u"Max 5x · Acme"_s);
    extra.signedOut = true;
    EXPECT_EQ(subtitle(extra), u"Needs sign-in"_s);
    EXPECT_EQ(subtitle(facts(accountA, u"a"_s)), u"Added by Corvane"_s);
}

TEST(AccountCardText, ResetTextUsesTheLatestSpentWindow)
{
    const QTimeZone utc = QTimeZone::utc();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2025, 3, 5), QTime(12, 0), utc); // a Wednesday
    const auto text = [&](QList<ProviderUsageWindow> windows) {
        return resetText(ProviderAccountUsage{ windows, std::nullopt, now }, now, english, utc);
    };
    EXPECT_EQ(text({ window(u"a"_s, 0, now.addSecs(3 * 3600 + 300)) }), u"Back 3:05 PM"_s);
    EXPECT_EQ(text({ window(u"a"_s, 0, now.addSecs(3 * 3600 + 300)), window(u"b"_s, 0.001, now.addSecs(21 * 3600)) }),
        u"Back Thu 9:00 AM"_s);
    EXPECT_EQ(text({ window(u"a"_s, 0) }), u"Limit reached"_s);
    EXPECT_EQ(resetText(std::nullopt, now, english, utc), u"Limit reached"_s);
}

// The line counts the cards beside it, and the signed-in ones not at their limit as ready.
TEST(AccountCardText, DeckSummaryCountsTheCardsAndTheReadyOnes)
{
    EXPECT_EQ(deckSummary({ facts(u"claude-primary"_s, std::nullopt) }), u"Not signed in"_s);
    EXPECT_EQ(
        deckSummary({ facts(u"claude-primary"_s, std::nullopt), facts(accountA, std::nullopt) }), u"Not signed in"_s);
    EXPECT_EQ(deckSummary({ facts(u"claude-primary"_s, u"a"_s) }), u"1 account"_s);
    EXPECT_EQ(
        deckSummary({ facts(u"claude-primary"_s, u"a"_s), facts(accountA, std::nullopt) }), u"2 accounts · 1 ready"_s);
    AccountFacts refused = facts(accountB, u"b"_s);
    refused.signedOut = true;
    EXPECT_EQ(deckSummary(
                  { facts(u"claude-primary"_s, u"a"_s, { window(u"w"_s, 0.005) }), facts(accountA, u"c"_s), refused }),
        u"3 accounts · 2 ready"_s);
}

TEST(ProviderAuthChallengeViewModel, TextsAndRequests)
{
    ProviderAuthChallengeViewModel face;
    ProviderAuthChallenge challenge{ QUuid::createUuid(), AIProvider::Codex, ProviderAuthChallenge::Origin::Send,
        u"  \n"_s, u"prompt"_s, false, {}, {} };
    face.setChallenge(challenge);
    EXPECT_EQ(face.title(), u"Codex needs you to sign in again"_s);
    EXPECT_FALSE(face.hasDetail());
    EXPECT_EQ(face.primaryLabel(), u"Open Codex login"_s);
    QSignalSpy login(&face, &ProviderAuthChallengeViewModel::openLoginRequested);
    face.submit({}, {}, {});
    EXPECT_EQ(login.count(), 1);
    challenge.isAwaitingLogin = true;
    face.setChallenge(challenge);
    EXPECT_EQ(face.primaryLabel(), u"Waiting…"_s);
    EXPECT_FALSE(face.canSubmit({}, {}, {}));

    challenge.provider = AIProvider::KimiModal;
    challenge.origin = ProviderAuthChallenge::Origin::ModelSelection;
    face.setChallenge(challenge);
    EXPECT_EQ(face.title(), u"Sign in to use Kimi K3 Modal"_s);
    EXPECT_FALSE(face.canSubmit({}, u"id"_s, u"  "_s));
    EXPECT_TRUE(face.canSubmit({}, u"id"_s, u"secret"_s));
    QSignalSpy save(&face, &ProviderAuthChallengeViewModel::modalSaveRequested);
    face.submitModalTokens(u"id"_s, {}); // Return in the secret field asks even when incomplete
    ASSERT_EQ(save.count(), 1);
    face.finishSave(u"Enter the Modal token secret."_s);
    EXPECT_EQ(face.errorText(), u"Enter the Modal token secret."_s);

    QSignalSpy dismissed(&face, &ProviderAuthChallengeViewModel::dismissRequested);
    face.sheetClosed(u"some other challenge"_s);
    EXPECT_EQ(dismissed.count(), 0);
    face.sheetClosed(face.challengeID());
    EXPECT_EQ(dismissed.count(), 1);
}

} // namespace
