#include "agents/claude/detail/permission_bridge_exchange.h"
#include "json_literal.h"
#include "test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using PermissionPromptBridge::permissionBridgeRootURL;

namespace {

constexpr auto allow = NativePermissionBridgeDecisionBehavior::allow;
constexpr auto deny = NativePermissionBridgeDecisionBehavior::deny;

NativePermissionBridgeRequest makeRequest(const QString &id, const QString &session = u"SESSION-1"_s,
    QDateTime createdAt = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890), Qt::UTC))
{
    return NativePermissionBridgeRequest{
        .id = id,
        .bridgeSessionID = session,
        .requestedToolName = u"Write"_s,
        .command = u"Write /work/a.txt"_s,
        .toolInputJSON = u"{\"file_path\":\"/work/a.txt\"}"_s,
        .createdAt = createdAt,
    };
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int mode(const QString &path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void setModified(const QString &path, std::chrono::seconds ago)
{
    const timespec when{ ::time(nullptr) - ago.count(), 0 };
    const timespec times[2]{ when, when };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Every file and folder under the scratch home.
QStringList everythingInHome()
{
    QStringList paths;
    QDirIterator it(TestEnvironment::scratchHome(),
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    return paths;
}

} // namespace

TEST(PermissionBridgeExchange, RootIsInTheDataFolder)
{
    EXPECT_EQ(permissionBridgeRootURL(), qEnvironmentVariable("XDG_DATA_HOME") + u"/Corvane/permission-bridge"_s);
}

TEST(PermissionBridgeExchange, RequestFileIsCompactSortedJson)
{
    NativePermissionBridgeRequest request = makeRequest(u"REQ-1"_s);
    EXPECT_EQ(QJsonDocument(request.jsonObject()).toJson(QJsonDocument::Compact),
        R"({"bridgeSessionID":"SESSION-1","command":"Write /work/a.txt","createdAt":"2025-03-04T05:06:07.890Z",)"
        R"("id":"REQ-1","requestedToolName":"Write","toolInputJSON":"{\"file_path\":\"/work/a.txt\"}"})");
    EXPECT_EQ(NativePermissionBridgeRequest::fromJsonObject(request.jsonObject()), request);

    request.toolInputJSON.reset();
    EXPECT_FALSE(request.jsonObject().contains("toolInputJSON"_L1));
}

struct RequestReadCase {
    const char *name;
    const char *json;
    bool isRequest;
    std::optional<QString> toolInputJSON = std::nullopt;
};

void PrintTo(const RequestReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class RequestReads : public testing::TestWithParam<RequestReadCase>
{
};

TEST_P(RequestReads, AcceptsOnlyCompleteRequests)
{
    const auto request = NativePermissionBridgeRequest::fromJsonObject(jsonObject(GetParam().json));
    ASSERT_EQ(request.has_value(), GetParam().isRequest);
    if (request) {
        EXPECT_EQ(request->toolInputJSON, GetParam().toolInputJSON);
    }
}

#define REQUEST_JSON(created, extra)                                                                                   \
    R"({"id":"R1","bridgeSessionID":"S1","requestedToolName":"Bash","command":"ls","createdAt":)" created extra "}"

INSTANTIATE_TEST_SUITE_P(PermissionBridgeExchange, RequestReads,
    testing::Values(RequestReadCase{ "Complete",
                        REQUEST_JSON(R"("2025-03-04T05:06:07.890Z")", R"(,"toolInputJSON":"[]")"), true, u"[]"_s },
        RequestReadCase{ "DateWithoutFraction", REQUEST_JSON(R"("2025-03-04T05:06:07Z")", ""), true },
        RequestReadCase{ "DateWithOffset", REQUEST_JSON(R"("2025-03-04T07:06:07.5+02:00")", ""), true },
        RequestReadCase{
            "ToolInputNotAString", REQUEST_JSON(R"("2025-03-04T05:06:07Z")", R"(,"toolInputJSON":5)"), true },
        RequestReadCase{ "DateNotADate", REQUEST_JSON(R"("yesterday")", ""), false },
        RequestReadCase{ "DateWithoutZone", REQUEST_JSON(R"("2025-03-04T05:06:07.890")", ""), false },
        RequestReadCase{ "DateNotAString", REQUEST_JSON("12", ""), false },
        RequestReadCase{ "CommandMissing",
            R"({"id":"R1","bridgeSessionID":"S1","requestedToolName":"Bash","createdAt":"2025-03-04T05:06:07Z"})",
            false },
        RequestReadCase{ "IdIsAPath",
            R"({"id":"../../x","bridgeSessionID":"S1","requestedToolName":"Bash","command":"ls","createdAt":"2025-03-04T05:06:07Z"})",
            false },
        RequestReadCase{ "SessionIsAPath",
            R"({"id":"R1","bridgeSessionID":"/tmp","requestedToolName":"Bash","command":"ls","createdAt":"2025-03-04T05:06:07Z"})",
            false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PermissionBridgeExchange, WrittenRequestIsPendingUntilDecided)
{
    const QString root = permissionBridgeRootURL();
    const NativePermissionBridgeRequest request = makeRequest(u"REQ-1"_s);
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(request, root));

    const QString requestPath = root + u"/requests/SESSION-1/REQ-1.json"_s;
    EXPECT_EQ(readAll(requestPath), QJsonDocument(request.jsonObject()).toJson(QJsonDocument::Compact));
    EXPECT_EQ(PermissionPromptBridge::loadPendingPermissionBridgeRequests(root), QList{ request });

    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(u"REQ-1"_s, u"SESSION-1"_s, allow, root));
    EXPECT_TRUE(QFileInfo::exists(requestPath)) << "the bridge removes its request itself";
    EXPECT_TRUE(PermissionPromptBridge::loadPendingPermissionBridgeRequests(root).isEmpty());

    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(u"REQ-1"_s, u"SESSION-1"_s, deny, root));
    EXPECT_EQ(readAll(root + u"/responses/SESSION-1/REQ-1.json"_s), R"({"behavior":"deny","requestID":"REQ-1"})");
    EXPECT_EQ(QDir(root + u"/responses/SESSION-1"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{ u"REQ-1.json"_s });
}

TEST(PermissionBridgeExchange, FoldersAndFilesArePrivate)
{
    const QString root = permissionBridgeRootURL();
    ASSERT_TRUE(QDir().mkpath(root + u"/requests"_s));
    ASSERT_TRUE(QFile::setPermissions(root + u"/requests"_s, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(u"REQ-1"_s), root));
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(u"REQ-1"_s, u"SESSION-1"_s, allow, root));

    for (const QString &folder :
        { u""_s, u"/requests"_s, u"/responses"_s, u"/configs"_s, u"/requests/SESSION-1"_s, u"/responses/SESSION-1"_s })
        EXPECT_EQ(mode(root + folder), 0700) << folder.toStdString();
    EXPECT_EQ(mode(root + u"/requests/SESSION-1/REQ-1.json"_s), 0600);
    EXPECT_EQ(mode(root + u"/responses/SESSION-1/REQ-1.json"_s), 0600);
}

TEST(PermissionBridgeExchange, PendingRequestsOldestFirstTiesById)
{
    const QString root = permissionBridgeRootURL();
    const QDateTime t0 = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
    const QList<NativePermissionBridgeRequest> written{
        makeRequest(u"B"_s, u"S1"_s, t0.addMSecs(5)),
        makeRequest(u"C"_s, u"S2"_s, t0),
        makeRequest(u"A"_s, u"S1"_s, t0),
        makeRequest(u"D"_s, u"S2"_s, t0.addSecs(-1)),
    };
    for (const auto &request : written)
        ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(request, root));

    // Beside them: a hidden file, another extension, a half-made temporary file, junk, and a
    // request whose file is not where its ids point. None is listed, and none is removed.
    const QString session = root + u"/requests/S1/"_s;
    const QByteArray valid = QJsonDocument(makeRequest(u"E"_s, u"S1"_s).jsonObject()).toJson();
    const QStringList ignored{
        TestEnvironment::writeFile(session + u".hidden.json"_s, valid),
        TestEnvironment::writeFile(session + u"E.txt"_s, valid),
        TestEnvironment::writeFile(session + u"E.json.Ab12Cd"_s, valid),
        TestEnvironment::writeFile(session + u"junk.json"_s, "{\"id\":"),
        TestEnvironment::writeFile(root + u"/requests/.hidden/E.json"_s, valid),
    };

    QStringList ids;
    for (const auto &request : PermissionPromptBridge::loadPendingPermissionBridgeRequests(root))
        ids.append(request.id);
    EXPECT_EQ(ids, (QStringList{ u"D"_s, u"A"_s, u"C"_s, u"B"_s }));
    for (const QString &path : ignored)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// Request files are read only where the bridge writes them: ids that are not plain ids or that
// differ from the file's own name and folder, files at other depths, and anything that is not a
// small regular file are passed over (a FIFO without a writer would block a plain read).
TEST(PermissionBridgeExchange, PendingRequestsAreOnlyFilesInTheirOwnPlace)
{
    const QString root = permissionBridgeRootURL();
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(u"GOOD"_s, u"S1"_s), root));
    const auto requestText = [](const QString &id, const QString &session) {
        QJsonObject json = makeRequest(u"X"_s, u"S1"_s).jsonObject();
        json.insert(u"id"_s, id);
        json.insert(u"bridgeSessionID"_s, session);
        return QJsonDocument(json).toJson();
    };
    const QString folder = root + u"/requests/S1/"_s;
    TestEnvironment::writeFile(folder + u"A.json"_s, requestText(u"../../responses/S1/A"_s, u"S1"_s));
    TestEnvironment::writeFile(folder + u"B.json"_s, requestText(u"OTHER"_s, u"S1"_s));
    TestEnvironment::writeFile(folder + u"C.json"_s, requestText(u"C"_s, u"S2"_s));
    TestEnvironment::writeFile(root + u"/requests/D.json"_s, requestText(u"D"_s, u"requests"_s));
    TestEnvironment::writeFile(folder + u"deeper/E.json"_s, requestText(u"E"_s, u"deeper"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"F.json"_s).constData(), 0600), 0);
    QByteArray huge = requestText(u"G"_s, u"S1"_s);
    huge.insert(huge.size() - 1, ",\"pad\":\"" + QByteArray(17 * 1024 * 1024, 'x') + "\"");
    TestEnvironment::writeFile(folder + u"G.json"_s, huge);

    const QList<NativePermissionBridgeRequest> pending
        = PermissionPromptBridge::loadPendingPermissionBridgeRequests(root);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].id, u"GOOD"_s);
}

TEST(PermissionBridgeExchange, PendingRequestsOfAnUnwalkableFolderAreNone)
{
    EXPECT_TRUE(PermissionPromptBridge::loadPendingPermissionBridgeRequests(permissionBridgeRootURL()).isEmpty());
}

struct DecisionCase {
    const char *name;
    const char *json;
    std::optional<NativePermissionBridgeDecisionBehavior> behavior;
};

void PrintTo(const DecisionCase &c, std::ostream *out)
{
    *out << c.name;
}

class DecisionReads : public testing::TestWithParam<DecisionCase>
{
};

TEST_P(DecisionReads, AcceptsExactBehaviors)
{
    const auto decision = PermissionPromptBridge::parsePermissionBridgeDecision(jsonObject(GetParam().json));
    ASSERT_EQ(decision.has_value(), GetParam().behavior.has_value());
    if (decision) {
        EXPECT_EQ(decision->first, u"R1"_s);
        EXPECT_EQ(decision->second, *GetParam().behavior);
    }
}

INSTANTIATE_TEST_SUITE_P(PermissionBridgeExchange, DecisionReads,
    testing::Values(DecisionCase{ "Allow", R"({"behavior":"allow","requestID":"R1","extra":1})", allow },
        DecisionCase{ "Deny", R"({"behavior":"deny","requestID":"R1"})", deny },
        DecisionCase{ "CapitalLetter", R"({"behavior":"Allow","requestID":"R1"})", std::nullopt },
        DecisionCase{ "OtherBehavior", R"({"behavior":"ask","requestID":"R1"})", std::nullopt },
        DecisionCase{ "NoRequestId", R"({"behavior":"allow"})", std::nullopt },
        DecisionCase{ "RequestIdNotText", R"({"behavior":"allow","requestID":1})", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PermissionBridgeExchange, RemovingASessionLeavesOthers)
{
    const QString root = permissionBridgeRootURL();
    for (const QString &session : { u"S1"_s, u"S2"_s }) {
        ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(u"R"_s, session), root));
        ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(u"R"_s, session, allow, root));
        TestEnvironment::writeFile(root + u"/configs/"_s + session + u".json"_s, "{}");
    }
    PermissionPromptBridge::removePermissionBridgeSession(u"S1"_s, root);
    for (const char *gone : { "/requests/S1", "/responses/S1", "/configs/S1.json" })
        EXPECT_FALSE(QFileInfo::exists(root + QLatin1StringView(gone))) << gone;
    for (const char *kept : { "/requests/S2/R.json", "/responses/S2/R.json", "/configs/S2.json" })
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1StringView(kept))) << kept;

    PermissionPromptBridge::removePermissionBridgeSession(u"NEVER-SEEN"_s, root); // nothing to remove is fine
}

// Ids become folder and file names; crafted ones are refused and nothing lands outside the folders.
TEST(PermissionBridgeExchange, CraftedIdsAreRefused)
{
    const QString root = permissionBridgeRootURL();
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(u"KEEP"_s, u"S1"_s), root));
    const QStringList before = everythingInHome();

    const QStringList crafted{ u""_s, u".."_s, u"../x"_s, u"../../../outside"_s, u"/tmp/abs"_s,
        TestEnvironment::scratchHome() + u"/abs"_s, u"a/b"_s, u"a.b"_s, u"with space"_s, u"x\n"_s, QString(129, u'a') };
    for (const QString &id : crafted) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(PermissionPromptBridge::isValidBridgeId(id));
        EXPECT_EQ(PermissionPromptBridge::writePermissionBridgeResponse(id, u"S1"_s, allow, root).error(),
            PermissionBridgeFileError::invalidId);
        EXPECT_EQ(PermissionPromptBridge::writePermissionBridgeResponse(u"KEEP"_s, id, allow, root).error(),
            PermissionBridgeFileError::invalidId);
        EXPECT_EQ(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(id, u"S1"_s), root).error(),
            PermissionBridgeFileError::invalidId);
        EXPECT_EQ(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(u"R"_s, id), root).error(),
            PermissionBridgeFileError::invalidId);
        PermissionPromptBridge::removePermissionBridgeSession(id, root);
    }
    EXPECT_EQ(everythingInHome(), before);

    for (const QString &id : { u"C0FFEE00-1234-4ABC-9DEF-0123456789AB"_s, u"run_1-a"_s, QString(128, u'a') })
        EXPECT_TRUE(PermissionPromptBridge::isValidBridgeId(id)) << id.toStdString();
}

TEST(PermissionBridgeExchange, SweepRemovesOnlyEntriesOlderThanTheAge)
{
    const QString root = permissionBridgeRootURL();
    for (const QString &session : { u"OLD"_s, u"RECENT"_s }) {
        ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(makeRequest(u"R"_s, session), root));
        ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeResponse(u"R"_s, session, allow, root));
    }
    TestEnvironment::writeFile(root + u"/configs/OLD.json"_s, "{}");
    for (const char *path : { "/requests/OLD", "/responses/OLD", "/configs/OLD.json" })
        setModified(root + QLatin1StringView(path), 13h);
    for (const char *path : { "/requests/RECENT", "/responses/RECENT" })
        setModified(root + QLatin1StringView(path), 11h);
    // A file's own date does not count: only the direct entries are judged.
    setModified(root + u"/requests/RECENT/R.json"_s, 20h);

    PermissionPromptBridge::removeStalePermissionBridgeFiles(root, 43200s);
    for (const char *gone : { "/requests/OLD", "/responses/OLD", "/configs/OLD.json" })
        EXPECT_FALSE(QFileInfo::exists(root + QLatin1StringView(gone))) << gone;
    for (const char *kept : { "/requests/RECENT/R.json", "/responses/RECENT/R.json", "/requests", "/configs" })
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1StringView(kept))) << kept;
}

TEST(PermissionBridgeExchange, SweepKeepsARequestWhoseBridgeRefreshedIt)
{
    const QString root = permissionBridgeRootURL();
    const NativePermissionBridgeRequest request = makeRequest(u"R"_s, u"WAITING"_s);
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest(request, root));
    setModified(root + u"/requests/WAITING"_s, 13h);

    PermissionPromptBridge::touchPendingPermissionBridgeRequest(request, root);
    PermissionPromptBridge::removeStalePermissionBridgeFiles(root, 43200s);
    EXPECT_EQ(PermissionPromptBridge::loadPendingPermissionBridgeRequests(root), QList{ request });
}

TEST(PermissionBridgeExchange, SweepRemovesALinkNotWhatItPointsTo)
{
    const QString root = permissionBridgeRootURL();
    ASSERT_TRUE(PermissionPromptBridge::ensurePermissionBridgeDirectories(root));
    const QString target = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/elsewhere/keep.txt"_s, "x");
    const QString link = root + u"/requests/LINK"_s;
    ASSERT_TRUE(QFile::link(QFileInfo(target).absolutePath(), link));
    const timespec old{ ::time(nullptr) - 50000, 0 };
    const timespec times[2]{ old, old };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    setModified(QFileInfo(target).absolutePath(), 13h);

    PermissionPromptBridge::removeStalePermissionBridgeFiles(root, 43200s);
    PermissionPromptBridge::removePermissionBridgeSession(u"LINK"_s, root);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}
