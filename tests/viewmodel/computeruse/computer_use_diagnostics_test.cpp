#include "test_environment.h"
#include "viewmodel/computeruse/computer_use_diagnostics.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using ComputerUseDiagnosticsRules::parseHelperOutput;

namespace {

// A helper that answers from its environment: FAKE_APPS (the list-apps line), FAKE_ACCESS (the
// ensure-access line), FAKE_STATE
// ("big" for a tree over 64 KiB, "hang" to never answer, "fail" for an error exit) and logs its
// arguments to FAKE_LOG; capture-window writes a 40 x 30 JPEG to its --path.
const char *fakeHelper = R"(#!/usr/bin/env python3
import json, os, sys, time
args = sys.argv[1:]
with open(os.environ["FAKE_LOG"], "a") as log:
    log.write(json.dumps(args) + "\n")
command = args[1]
options = dict(a[2:].split("=", 1) for a in args[2:])
if command == "list-apps":
    print(os.environ.get("FAKE_APPS", '{"ok": true, "apps": []}'))
elif command == "ensure-access":
    print(os.environ.get("FAKE_ACCESS", '{"ok": true, "accessibility": true, "screen_recording": true}'))
elif command == "get-app-state":
    mode = os.environ.get("FAKE_STATE", "big")
    if mode == "hang":
        time.sleep(120)
    if mode == "fail":
        print(json.dumps({"ok": False, "error": "Requested app is not running: " + options["app"]}))
        sys.exit(1)
    print("starting up")
    tree = "\n".join("\t%d push button Row %d" % (i, i) for i in range(4000))
    print(json.dumps({"ok": True, "app_name": "Fixture", "bundle_id": "fixture", "pid": 4242,
                      "window_title": "Fixture Window", "node_count": 4000, "tree_text": tree}))
elif command == "capture-window":
    with open(os.environ["FAKE_JPEG"], "rb") as source, open(options["path"], "wb") as target:
        target.write(source.read())
    print(json.dumps({"ok": True, "path": options["path"], "width": 40, "height": 30,
                      "capture_mode": "window-x11-composite"}))
)";

class Diagnostics : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString home = TestEnvironment::scratchHome();
        m_helper = TestEnvironment::writeFile(home + u"/fake-helper"_s, fakeHelper);
        QFile::setPermissions(m_helper, QFile::permissions(m_helper) | QFileDevice::ExeOwner);
        m_log = home + u"/helper.log"_s;
        const QString jpeg = home + u"/window.jpg"_s;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(jpeg, "JPEG"));
        qputenv("FAKE_LOG", m_log.toUtf8());
        qputenv("FAKE_JPEG", jpeg.toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.toUtf8());
        qunsetenv("FAKE_ACCESS");
        qunsetenv("FAKE_STATE");
        qunsetenv("FAKE_APPS");
    }

    QList<QStringList> calls() const
    {
        QList<QStringList> calls;
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList call;
            for (const QJsonValue &value : QJsonDocument::fromJson(line).array())
                call << value.toString();
            calls << call;
        }
        return calls;
    }

    QString m_helper;
    QString m_log;
};

} // namespace

TEST(ComputerUseDiagnosticsRules, TheLastObjectOfTheOutputIsTheAnswer)
{
    const QList<std::pair<QString, std::optional<int>>> cases{
        { u"log line\n{\"n\": 1}"_s, 1 },
        { u"{\"n\": 1}\n{\"n\": 2}\nnot json"_s, 2 },
        { u"noise {\n  \"n\": 3\n}"_s, 3 },
        { u"{\n  \"n\": {\"m\": 4}\n}"_s, std::nullopt },
        { u"nothing here"_s, std::nullopt },
    };
    for (const auto &[output, n] : cases) {
        const auto parsed = parseHelperOutput(output);
        if (n) {
            ASSERT_TRUE(parsed) << output.toStdString();
            EXPECT_EQ(parsed->value(u"n"_s).toInt(), *n);
        } else {
            ASSERT_FALSE(parsed) << output.toStdString();
            EXPECT_EQ(parsed.error(), u"Invalid helper output:\n"_s + output);
        }
    }
}

TEST_F(Diagnostics, TheTreeTestReadsAHelperThatWritesMoreThanAPipeHolds)
{
    ComputerUseDiagnostics diagnostics(m_helper);
    diagnostics.setTarget(u"Fixture"_s);
    QSignalSpy finished(&diagnostics, &ComputerUseDiagnostics::treeTestFinished);
    diagnostics.runTreeTest();
    EXPECT_TRUE(diagnostics.treeTestRunning());
    EXPECT_EQ(diagnostics.treeTestReport(), u"Reading Fixture…"_s);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 30s));
    EXPECT_FALSE(diagnostics.treeTestRunning());
    const QString report = diagnostics.treeTestReport();
    EXPECT_TRUE(report.startsWith(
        u"Corvane can read Fixture: 4000 items in its window \u201cFixture Window\u201d.\n\n\t0 push button Row 0\n"_s))
        << report.left(300).toStdString();
    EXPECT_TRUE(report.endsWith(u"\t3999 push button Row 3999"_s));
    EXPECT_GT(report.size(), 64 * 1024);
    EXPECT_EQ(calls(),
        (QList<QStringList>{ { u"--corvane-computer-use-helper"_s, u"ensure-access"_s, u"--prompt=0"_s },
            { u"--corvane-computer-use-helper"_s, u"get-app-state"_s, u"--app=Fixture"_s } }));
}

TEST_F(Diagnostics, FailuresEndAsTheStepsReport)
{
    ComputerUseDiagnostics diagnostics(m_helper);
    QSignalSpy finished(&diagnostics, &ComputerUseDiagnostics::treeTestFinished);

    diagnostics.setTarget(u"Fixture"_s);

    qputenv("FAKE_ACCESS",
        R"({"ok": false, "accessibility": false, "screen_recording": false, "bridge": "corvane-main-binary", "pid": 7})");
    diagnostics.runTreeTest();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 30s));
    EXPECT_EQ(diagnostics.treeTestReport(),
        u"Corvane cannot read other applications yet.\nTurn on \u201cAllow computer use\u201d above: the session's "
        "accessibility bus is off.\nWindows can only be seen on an X display (X11 or Xwayland), and this session "
        "has none."_s);
    EXPECT_EQ(calls().size(), 1) << "no tree without both";

    qunsetenv("FAKE_ACCESS");
    qputenv("FAKE_STATE", "fail");
    diagnostics.runTreeTest();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 30s));
    EXPECT_EQ(
        diagnostics.treeTestReport(), u"Corvane could not read Fixture:\nRequested app is not running: Fixture"_s);

    ComputerUseDiagnostics missing(TestEnvironment::scratchHome() + u"/no-such-helper"_s);
    missing.setTarget(u"Fixture"_s);
    QSignalSpy missingFinished(&missing, &ComputerUseDiagnostics::treeTestFinished);
    missing.runTreeTest();
    ASSERT_TRUE(waitUntil([&] { return missingFinished.size() == 1; }, 30s));
    EXPECT_TRUE(missing.treeTestReport().startsWith(
        u"Corvane could not check its access to other applications:\nFailed to launch helper command `ensure-access`: "_s))
        << missing.treeTestReport().toStdString();
}

TEST_F(Diagnostics, AHangingHelperEndsAtItsTimeOut)
{
    qputenv("FAKE_STATE", "hang");
    ComputerUseDiagnostics diagnostics(m_helper);
    diagnostics.setTarget(u"Fixture"_s);
    QSignalSpy finished(&diagnostics, &ComputerUseDiagnostics::treeTestFinished);
    diagnostics.runTreeTest();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 40s));
    EXPECT_EQ(diagnostics.treeTestReport(),
        u"Corvane could not read Fixture:\nHelper command `get-app-state` timed out after 12s."_s);
}

TEST_F(Diagnostics, TheCaptureLivesInAPrivateFolderUntilTheNextTestAndTheEnd)
{
    QString folder;
    {
        ComputerUseDiagnostics diagnostics(m_helper);
        diagnostics.setTarget(u"Fixture"_s);
        QSignalSpy finished(&diagnostics, &ComputerUseDiagnostics::captureTestFinished);
        diagnostics.runCaptureTest();
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 30s));
        const QString first = diagnostics.captureImagePath();
        ASSERT_FALSE(first.isEmpty()) << diagnostics.captureTestReport().left(500).toStdString();
        EXPECT_EQ(diagnostics.captureImage().size(), QSize(40, 30));
        EXPECT_TRUE(diagnostics.captureTestReport().startsWith(
            u"Corvane can read Fixture (4000 items) and capture its window \u201cFixture Window\u201d (40 \u00d7 30 "
            "pixels).\n\n\t0 push"_s))
            << diagnostics.captureTestReport().left(300).toStdString();
        const QStringList capture = calls().last();
        EXPECT_EQ(capture.mid(1, 2), (QStringList{ u"capture-window"_s, u"--path="_s + first }));
        EXPECT_EQ(capture.mid(3), (QStringList{ u"--pid=4242"_s, u"--window_title=Fixture Window"_s }));

        folder = QFileInfo(first).absolutePath();
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0777,
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        EXPECT_TRUE(folder.startsWith(TestEnvironment::scratchHome()));

        diagnostics.runCaptureTest();
        EXPECT_FALSE(QFile::exists(first)) << "the next test starts without the last image";
        EXPECT_TRUE(diagnostics.captureImage().isNull());
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 30s));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is left at the end";
}

// Without a chosen target, a test reads the first running application other than this one; with
// none running, its report says so.
TEST_F(Diagnostics, WithoutATargetTheFirstRunningApplicationIsRead)
{
    const QList<std::pair<QByteArray, QString>> cases{
        { R"({"ok": true, "apps": [{"name": "Corvane", "pid": %1}, {"name": "Calculator", "pid": 31}]})",
            u"Corvane can read Calculator: 4000 items"_s },
        { R"({"ok": true, "apps": []})",
            u"No application with a window is running. Open one, then run the test again."_s },
    };
    for (const auto &[listing, report] : cases) {
        qputenv("FAKE_APPS", QString::fromLatin1(listing).arg(QCoreApplication::applicationPid()).toUtf8());
        ComputerUseDiagnostics diagnostics(m_helper);
        EXPECT_EQ(diagnostics.target(), QString());
        QSignalSpy finished(&diagnostics, &ComputerUseDiagnostics::treeTestFinished);
        diagnostics.runTreeTest();
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 30s));
        EXPECT_TRUE(diagnostics.treeTestReport().startsWith(report))
            << diagnostics.treeTestReport().left(200).toStdString();
    }
    EXPECT_EQ(
        calls().at(2), (QStringList{ u"--corvane-computer-use-helper"_s, u"get-app-state"_s, u"--app=Calculator"_s }));
}
