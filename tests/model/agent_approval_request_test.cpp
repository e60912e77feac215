#include "model/agent_approval_request.h"
#include "model/permission_edit_preview.h"
#include "model/plan_requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Vocabulary = AgentApprovalRequest::Vocabulary;
using RequestID = AgentApprovalRequest::RequestID;
using enum AgentApprovalChoice;

struct DecisionCase {
    AgentApprovalChoice choice;
    Vocabulary vocabulary;
    QStringList offered;
    const char *decision;
};

class DecisionValue : public testing::TestWithParam<DecisionCase>
{
};

} // namespace

TEST_P(DecisionValue, PrefersTheCandidateOrder)
{
    AgentApprovalRequest request;
    request.vocabulary = GetParam().vocabulary;
    request.availableDecisions = GetParam().offered;
    EXPECT_EQ(request.decisionValue(GetParam().choice), QString::fromUtf8(GetParam().decision))
        << qPrintable(GetParam().offered.join(u","));
}

INSTANTIATE_TEST_SUITE_P(Choices, DecisionValue,
    testing::Values(DecisionCase{ AllowOnce, Vocabulary::CodexV2, { u"allow"_s, u"accept"_s }, "accept" },
        DecisionCase{ AllowOnce, Vocabulary::CodexV2, { u"allow"_s }, "allow" },
        DecisionCase{ AllowOnce, Vocabulary::CodexV2, {}, "accept" },
        DecisionCase{ AllowOnce, Vocabulary::CodexLegacy, {}, "approved" },
        DecisionCase{ AllowOnce, Vocabulary::CodexLegacy, { u"denied"_s }, "approved" },
        DecisionCase{ AllowForSession, Vocabulary::CodexV2, { u"accept"_s, u"decline"_s }, "accept" },
        DecisionCase{ AllowForSession, Vocabulary::CodexLegacy, { u"approved"_s, u"denied"_s }, "approved" },
        DecisionCase{ AllowForSession, Vocabulary::CodexLegacy, {}, "approved_for_session" },
        DecisionCase{ AllowForSession, Vocabulary::CodexV2, {}, "acceptForSession" },
        DecisionCase{ AllowForSession, Vocabulary::CodexV2, { u"cancel"_s }, "accept" },
        DecisionCase{ AllowForSession, Vocabulary::CodexLegacy, { u"cancel"_s }, "approved" },
        DecisionCase{ AllowForSession, Vocabulary::CodexV2, { u"approved_for_session"_s, u"acceptForSession"_s },
            "acceptForSession" },
        DecisionCase{ Deny, Vocabulary::CodexV2, { u"reject"_s }, "reject" },
        DecisionCase{ Deny, Vocabulary::CodexV2, { u"reject"_s, u"abort"_s }, "reject" },
        DecisionCase{ Deny, Vocabulary::CodexV2, { u"accept"_s, u"cancel"_s }, "decline" },
        DecisionCase{ Deny, Vocabulary::CodexLegacy, { u"approved"_s, u"abort"_s }, "denied" },
        DecisionCase{ Deny, Vocabulary::CodexV2, { u"Decline"_s }, "decline" },
        DecisionCase{ Deny, Vocabulary::CodexLegacy, { u"Decline"_s }, "denied" },
        DecisionCase{ Deny, Vocabulary::CodexLegacy, {}, "denied" }));

TEST(RequestID, FromJsonValue)
{
    const QJsonArray values
        = QJsonDocument::fromJson(R"([7, "7", 7.9, -7.9, null, [1], {"a":1}, 9007199254740993, 1e300, true])").array();
    EXPECT_EQ(RequestID::fromJsonValue(values[0]), RequestID{ qint64(7) });
    EXPECT_EQ(RequestID::fromJsonValue(values[1]), RequestID{ u"7"_s });
    EXPECT_NE(RequestID::fromJsonValue(values[0]), RequestID::fromJsonValue(values[1]));
    EXPECT_EQ(RequestID::fromJsonValue(values[2]), RequestID{ qint64(7) });
    EXPECT_EQ(RequestID::fromJsonValue(values[3]), RequestID{ qint64(-7) });
    EXPECT_FALSE(RequestID::fromJsonValue(values[4]));
    EXPECT_FALSE(RequestID::fromJsonValue(values[5]));
    EXPECT_FALSE(RequestID::fromJsonValue(values[6]));
    EXPECT_EQ(RequestID::fromJsonValue(values[7]), RequestID{ qint64(9007199254740993) }) << "exact beyond 2^53";
    EXPECT_FALSE(RequestID::fromJsonValue(values[8])) << "out of the 64-bit range";
    EXPECT_FALSE(RequestID::fromJsonValue(values[9]));
    EXPECT_FALSE(RequestID::fromJsonValue(QJsonValue(QJsonValue::Undefined)));

    EXPECT_EQ(RequestID{ qint64(7) }.toJsonValue(), QJsonValue(7));
    EXPECT_EQ(RequestID{ u"7"_s }.toJsonValue(), QJsonValue(u"7"_s));
    EXPECT_NE(qHash(RequestID{ qint64(7) }), qHash(RequestID{ u"7"_s }));
}

TEST(PlanRequests, EqualityCoversEveryField)
{
    const PlanUserQuestion question{ u"Which database?"_s, u"Storage"_s, { { u"SQLite"_s, u"Embedded"_s } }, false };
    PlanUserQuestion multi = question;
    multi.multiSelect = true;
    EXPECT_NE(question, multi);
    EXPECT_EQ((PlanUserInputRequest{ u"tool-1"_s, { question } }), (PlanUserInputRequest{ u"tool-1"_s, { question } }));
    EXPECT_NE((PlanExitModeRequest{ u"t"_s, u"s"_s, u"p"_s, std::nullopt }),
        (PlanExitModeRequest{ u"t"_s, u"s"_s, u"p"_s, u""_s }));
}

TEST(PermissionEditPreview, ChangeKindAndEquality)
{
    EXPECT_EQ(fromRawValue<PermissionEditPreviewChangeKind>(u"renamed"), PermissionEditPreviewChangeKind::Renamed);
    EXPECT_FALSE(fromRawValue<PermissionEditPreviewChangeKind>(u"Renamed"));

    const GitDiffLine line{ u"1"_s, GitDiffLine::Kind::addition(), std::nullopt, 1, u"a"_s, std::nullopt };
    const PermissionEditPreview preview{ { 1, 1, 0 },
        { { u"f"_s, u"/w/a.c"_s, std::nullopt, PermissionEditPreviewChangeKind::Added, 1, 0, { line } } } };
    PermissionEditPreview changed = preview;
    changed.files[0].diffLines[0].text = u"b"_s;
    EXPECT_NE(changed, preview);
    EXPECT_EQ(qHash(PermissionEditPreview(preview)), qHash(preview));
}
