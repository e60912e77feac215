#include "agents/codex/detail/codex_approval.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

TEST(ApprovalRequest, CommandRequestOfThePinnedServer)
{
    // As codex app-server 0.177 asks before running a command outside the sandbox.
    const QJsonObject params = jsonObject(R"({"threadId":"t","turnId":"u","itemId":"call_1",
        "reason":"  needs the network  ","command":"/bin/bash -lc 'echo hi > a.txt'",
        "commandActions":[{"type":"unknown","command":"echo hi > a.txt"}],
        "availableDecisions":["accept",{"acceptWithExecpolicyAmendment":{}},"cancel"]})");
    const auto request = makeApprovalRequest(u"item/commandExecution/requestApproval"_s, QJsonValue(0), params);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, AgentApprovalRequest::RequestID{ qint64(0) });
    EXPECT_EQ(request->vocabulary, AgentApprovalRequest::Vocabulary::CodexV2);
    EXPECT_EQ(request->kind, AgentApprovalRequest::Kind::Command);
    EXPECT_EQ(request->summary, u"/bin/bash -lc 'echo hi > a.txt'"_s);
    EXPECT_EQ(request->reason, u"needs the network"_s);
    EXPECT_EQ(request->availableDecisions, (QStringList{ u"accept"_s, u"cancel"_s }));
    EXPECT_EQ(QJsonDocument::fromJson(request->detailJSON.value_or(QString()).toUtf8()).object(), params);
    EXPECT_EQ(request->decisionValue(AgentApprovalChoice::Deny), u"decline"_s) << "cancel would interrupt the turn";
}

TEST(ApprovalRequest, MethodsAndIdsOutsideTheTableGiveNothing)
{
    EXPECT_FALSE(makeApprovalRequest(u"item/tool/requestUserInput"_s, QJsonValue(1), {}));
    EXPECT_FALSE(makeApprovalRequest(u"execCommandApproval"_s, QJsonValue(QJsonValue::Null), {}));
    const auto legacy = makeApprovalRequest(u"applyPatchApproval"_s, QJsonValue(u"req-7"_s), {});
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->id, AgentApprovalRequest::RequestID{ u"req-7"_s });
    EXPECT_EQ(legacy->vocabulary, AgentApprovalRequest::Vocabulary::CodexLegacy);
    EXPECT_EQ(legacy->summary, u"Apply file changes"_s);
    EXPECT_FALSE(legacy->reason);
}

TEST(ApprovalRequest, CommandSummaryTakesTheFirstUsableMember)
{
    const struct {
        const char *params;
        const char *summary;
    } cases[] = {
        { R"({"proposedExec":{"argv":["git","status"]},"command":"ignored"})", "git status" },
        { R"({"command":["  ", ""],"parsedCmd":[{"cmd":"ls -la"}]})", "ls -la" },
        { R"({"commandActions":[{"type":"read"},{"displayCommand":"cat x"}]})", "cat x" },
        { R"({"item":{"commandLine":" make test "}})", "make test" },
        { R"({"command":42})", "Run a command" },
    };
    for (const auto &test : cases)
        EXPECT_EQ(commandApprovalSummary(jsonObject(test.params)), QString::fromUtf8(test.summary)) << test.params;
}

TEST(ApprovalRequest, FileChangeAsAPatch)
{
    const QJsonArray added = jsonArray(R"([{"path":"src/new.txt","kind":{"type":"add"},"diff":"hello\n"}])");
    EXPECT_EQ(patchText(added), u"*** Begin Patch\n*** Add File: src/new.txt\n+hello\n*** End Patch"_s);
    EXPECT_EQ(fileChangeSummary(added), u"Edit new.txt"_s);

    const QJsonArray several = jsonArray(R"([{"path":"a.txt","kind":"delete"},
        {"path":" b.txt ","move_path":" c.txt ","diff":"@@ -1 +1 @@\n-x\n+y"},{"path":"  "},{"path":"d.txt"}])");
    EXPECT_EQ(patchText(several),
        u"*** Begin Patch\n*** Delete File: a.txt\n*** Update File: b.txt\n*** Move to: c.txt\n@@ -1 +1 @@\n-x\n+y\n"
        "*** Update File: d.txt\n\n*** End Patch"_s);
    EXPECT_EQ(fileChangeSummary(several), u"Edit 3 files: a.txt, b.txt, d.txt"_s);
    EXPECT_FALSE(patchText(jsonArray(R"([{"path":" "}])")));
    EXPECT_FALSE(patchText({}));
}

TEST(ApprovalRequest, FileChangesFromTheRequestOrFromItsItem)
{
    // Keyed by path, as the legacy request sends them.
    const QJsonObject legacy = jsonObject(R"({"changes":{"x.txt":{"kind":"add","diff":"1"},"y.txt":"odd"}})");
    EXPECT_EQ(fileChanges(legacy), jsonArray(R"([{"path":"x.txt","kind":"add","diff":"1"},{"path":"y.txt"}])"));
    EXPECT_EQ(fileChanges(jsonObject(R"({"changes":[1],"files":[{"path":"z"}]})")), jsonArray(R"([{"path":"z"}])"));

    // The v2 request names only its item; the item's changes came with item/started.
    const QJsonArray captured = jsonArray(R"([{"path":"new.txt","kind":"add","diff":"hi\n"}])");
    const auto request = makeApprovalRequest(u"item/fileChange/requestApproval"_s, QJsonValue(5),
        jsonObject(R"({"itemId":"i1","reason":"write"})"), captured);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->summary, u"Edit new.txt"_s);
    EXPECT_EQ(request->detailJSON,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{ { "patch"_L1, *patchText(captured) } }).toJson(QJsonDocument::Compact)));
}
