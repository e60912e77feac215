#include "agents/cli/provider_account_environment.h"
#include "agents/codex/codex_cli_location.h"
#include "fake_codex.h"
#include "qt_test_printers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

namespace {

// A codex that counts its --version checks in <folder>/checks.
QString countingCodex(const QString &folder, int versionStatus)
{
    return writeFakeCodex(folder,
        u"[ \"$1\" = --version ] && echo x >> '%1/checks' && exit %2\nexit 0\n"_s.arg(folder)
            .arg(versionStatus)
            .toUtf8());
}

qsizetype checks(const QString &folder)
{
    QFile file(folder + u"/checks"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

} // namespace

TEST(CodexLocation, FindsAWorkingCodexAndRemembersIt)
{
    const QString home = TestEnvironment::scratchHome();
    const QString broken = home + u"/broken"_s;
    const QString working = home + u"/working"_s;
    countingCodex(broken, 1);
    const QString found = countingCodex(working, 0);
    const LocationContext location = scratchLocation(broken + u": "_s + working);

    EXPECT_EQ(resolveBinaryPath(location), found) << "one whose --version fails is passed over";
    EXPECT_EQ(resolveBinaryPath(location), found);
    EXPECT_EQ(checks(working), 1) << "a remembered executable is not run again";

    // A codex of its own install folder comes before PATH; a remembered one that went is searched anew.
    const QString own = writeFakeCodex(home + u"/.codex/bin"_s, "exit 0\n");
    EXPECT_EQ(resolveBinaryPath(location), found);
    QFile::remove(found);
    EXPECT_EQ(resolveBinaryPath(location), own);
}

TEST(CodexLocation, NothingWorkingIsNothing)
{
    const QString folder = TestEnvironment::scratchHome() + u"/bin"_s;
    countingCodex(folder, 3);
    const LocationContext location = scratchLocation(folder);
    for (const QString &system : { u"/usr/local/bin/codex"_s, u"/usr/bin/codex"_s, u"/bin/codex"_s }) {
        if (QFile::exists(system))
            GTEST_SKIP() << "a codex is installed in a system folder of this machine";
    }
    EXPECT_EQ(resolveBinaryPath(location), std::nullopt);
}

TEST(CodexLocation, ChildEnvironment)
{
    const QString home = TestEnvironment::scratchHome();
    const QString bin = home + u"/tools/bin"_s;
    QDir().mkpath(bin);
    LocationContext location = scratchLocation(u" /usr/bin :/usr/bin::"_s);
    location.environment.insert(u"HOME"_s, u"  "_s);
    location.environment.insert(u"CODEX_HOME"_s, u"/inherited"_s);
    location.environment.insert(u"KEEP"_s, u"me"_s);

    QProcessEnvironment environment = childEnvironment(bin + u"/codex"_s, { { u"EXTRA"_s, u"1"_s } }, location);
    const QStringList path = environment.value(u"PATH"_s).split(u':');
    ASSERT_GE(path.size(), 2);
    EXPECT_EQ(path.at(0), bin);
    EXPECT_EQ(path.at(1), u"/usr/bin"_s);
    EXPECT_EQ(path.count(u"/usr/bin"_s), 1);
    EXPECT_EQ(environment.value(u"HOME"_s), home) << "a blank HOME is replaced";
    EXPECT_EQ(environment.value(u"CODEX_HOME"_s), u"/inherited"_s);
    EXPECT_EQ(environment.value(u"KEEP"_s), u"me"_s);
    EXPECT_EQ(environment.value(u"EXTRA"_s), u"1"_s);

    // Another account is active: its folder.
    ProviderAccountEnvironment::shared().setCodexHome(home + u"/accounts/work"_s);
    environment = childEnvironment(bin + u"/codex"_s, {}, location);
    ProviderAccountEnvironment::shared().setCodexHome(std::nullopt);
    EXPECT_EQ(environment.value(u"CODEX_HOME"_s), home + u"/accounts/work"_s);

    EXPECT_EQ(codexHomeDirectory(location), u"/inherited"_s);
    location.environment.insert(u"CODEX_HOME"_s, u" "_s);
    EXPECT_EQ(codexHomeDirectory(location), home + u"/.codex"_s);
}
