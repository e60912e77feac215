#include "fake_github.h"
#include "fake_skills_platform.h"
#include "item_model_tester.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "skills/installed_skill_library.h"
#include "test_environment.h"
#include "ui/skills/skills_library_platform.h"
#include "viewmodel/skills/skills_library_view_model.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

const QString curatedCommit(40, u'a');
const QString anthropicCommit(40, u'b');

QStringList names(const QList<SkillLibraryItem> &items)
{
    QStringList result;
    for (const SkillLibraryItem &item : items)
        result.append(item.displayName);
    return result;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SkillsLibrary : public testing::Test
{
protected:
    void serveCatalogs()
    {
        m_github.addRepository(u"openai/skills"_s, curatedCommit,
            {
                { u"skills/.curated/gh-fix-ci/SKILL.md"_s, { "# Fix CI" } },
                { u"skills/.curated/gh-fix-ci/scripts/fix.sh"_s, { "echo fix\n" } },
                { u"skills/.curated/gh-fix-ci/agents/openai.yaml"_s,
                    { "interface:\n  display_name: GH Fixer\n  short_description: Fixes failing CI\n" } },
                { u"skills/.curated/computer-use/SKILL.md"_s, { "# A remote computer use" } },
                { u"skills/.curated/linky/SKILL.md"_s, { "# Linky" } },
                { u"skills/.curated/linky/evil"_s, { "/etc/passwd", true } },
            });
        m_github.addRepository(u"anthropics/skills"_s, anthropicCommit,
            { { u"skills/pdf/SKILL.md"_s, { "---\ndescription: Works with PDFs\n---\n" } } });
    }

    void load()
    {
        bool done = false;
        m_viewModel.loadSkills([&done] { done = true; });
        ASSERT_TRUE(waitUntil([&done] { return done; }));
    }

    const SkillLibraryItem *recommended(const QString &slug) const
    {
        for (const SkillLibraryItem &item : m_viewModel.recommendedSkills()) {
            if (item.slug == slug)
                return &item;
        }
        return nullptr;
    }

    bool installs(const QString &id) const { return m_viewModel.installingSkillIDs().contains(id); }

    FakeGitHub m_github;
    FakeSkillsPlatform m_platform;
    InstalledSkillLibrary m_library{ SkillRoots::inHome() };
    SkillsLibraryViewModel m_viewModel{ m_library, m_platform, m_github.endpoints() };
};

} // namespace

TEST_F(SkillsLibrary, NothingInstalledAndNetworkDown_OffersComputerUseWithTheFailure)
{
    load();
    EXPECT_TRUE(m_viewModel.installedSkills().isEmpty());
    ASSERT_EQ(m_viewModel.recommendedSkills().size(), 1);
    const SkillLibraryItem &computerUse = m_viewModel.recommendedSkills().first();
    EXPECT_EQ(computerUse.id, u"local-bridge:computer-use"_s);
    EXPECT_EQ(computerUse.summary, u"Install Corvane local Computer Use runtime (requires Python 3)."_s);
    EXPECT_EQ(computerUse.source, SkillSource::LocalBridge);
    EXPECT_EQ(computerUse.sourceURL, QUrl::fromLocalFile(scratchHome() + u"/.corvane/computer-use/runtime"_s));
    EXPECT_EQ(m_viewModel.loadErrorMessage(), u"Could not load recommended skills from GitHub."_s);
    EXPECT_FALSE(m_viewModel.isLoadingRecommended());
}

TEST_F(SkillsLibrary, Load_ShowsInstalledBeforeTheCatalogsAnswer)
{
    serveCatalogs();
    writeFile(scratchHome() + u"/.claude/skills/pdf/SKILL.md"_s, "# PDF Kit");
    m_github.hold(u"/contents/"_s);
    bool done = false;
    m_viewModel.loadSkills([&done] { done = true; });
    ASSERT_TRUE(waitUntil([this] { return m_viewModel.isLoadingRecommended(); }));
    EXPECT_EQ(names(m_viewModel.installedSkills()), QStringList{ u"PDF Kit"_s });
    EXPECT_EQ(m_viewModel.enabledSkillIDs(), QSet<QString>{ m_viewModel.installedSkills().first().id });
    EXPECT_TRUE(m_viewModel.recommendedSkills().isEmpty());

    m_github.release();
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    EXPECT_FALSE(m_viewModel.isLoadingRecommended());
    EXPECT_EQ(m_viewModel.loadErrorMessage(), QString());
    // The installed PDF skill and the remote folder named like the computer-use skill are not
    // offered; the local computer-use skill comes first.
    EXPECT_EQ(names(m_viewModel.recommendedSkills()), (QStringList{ u"Computer Use"_s, u"GH Fixer"_s, u"Linky"_s }));
}

TEST_F(SkillsLibrary, InstalledComputerUse_ListedAsInstalledAndRefreshedOnlyWithItsRuntime)
{
    serveCatalogs();
    const QString installed = scratchHome() + u"/.codex/skills/computer-use"_s;
    writeFile(installed + u"/SKILL.md"_s, "# an older computer use");
    // Without a runtime the folder is listed as it is: nothing is written into it.
    m_platform.runtime = SkillsLibraryPlatform::ComputerUseRuntime::Unavailable;
    load();
    EXPECT_EQ(names(m_viewModel.installedSkills()), QStringList{ u"an older computer use"_s });
    EXPECT_EQ(readFile(installed + u"/SKILL.md"_s), "# an older computer use");

    m_platform.runtime = SkillsLibraryPlatform::ComputerUseRuntime::Ready;
    load();
    EXPECT_EQ(names(m_viewModel.installedSkills()), QStringList{ u"Computer Use"_s });
    EXPECT_EQ(recommended(u"computer-use"_s), nullptr);
    EXPECT_TRUE(readFile(installed + u"/SKILL.md"_s).startsWith("---\nname: computer-use\n"));
    EXPECT_FALSE(QFileInfo::exists(scratchHome() + u"/.claude/skills/computer-use"_s));
}

TEST_F(SkillsLibrary, Search_MatchesNameSummaryOrSlugIgnoringCase)
{
    const auto item = [](const QString &name, const QString &slug, const QString &summary) {
        SkillLibraryItem made;
        made.id = slug;
        made.slug = slug;
        made.displayName = name;
        made.summary = summary;
        return made;
    };
    const QList<SkillLibraryItem> items{ item(u"Alpha Tools"_s, u"tools"_s, u"first"_s),
        item(u"Beta"_s, u"beta"_s, u"works with alpha files"_s), item(u"Gamma"_s, u"gamma-ray"_s, u"third"_s) };
    const QList<std::pair<QString, QStringList>> cases{
        { u"   "_s, { u"Alpha Tools"_s, u"Beta"_s, u"Gamma"_s } },
        { u" ALP "_s, { u"Alpha Tools"_s, u"Beta"_s } },
        { u"RAY"_s, { u"Gamma"_s } },
        { u"zz"_s, {} },
    };
    for (const auto &[query, expected] : cases) {
        m_viewModel.setSearchQuery(query);
        EXPECT_EQ(names(m_viewModel.filteredSkills(items)), expected) << query.toStdString();
    }
}

TEST_F(SkillsLibrary, SearchNarrowsBothSections)
{
    serveCatalogs();
    writeFile(scratchHome() + u"/.claude/skills/pdf/SKILL.md"_s, "# PDF Kit");
    load();
    ItemModelTester installedTester(m_viewModel.installedSkillsModel());
    ItemModelTester recommendedTester(m_viewModel.recommendedSkillsModel());
    EXPECT_EQ(m_viewModel.recommendedSkillsModel()->count(), 3);
    m_viewModel.setSearchQuery(u"fix"_s);
    EXPECT_EQ(m_viewModel.installedSkillsModel()->count(), 0);
    EXPECT_EQ(m_viewModel.recommendedSkillsModel()->count(), 1);
    m_viewModel.setSearchQuery(QString());
    EXPECT_EQ(m_viewModel.installedSkillsModel()->count(), 1);
}

TEST_F(SkillsLibrary, Switches_ResetByTheNextLoadAndComputerUseGuidesToPermissions)
{
    const QString folder = scratchHome() + u"/.claude/skills/computer-use"_s;
    writeFile(folder + u"/SKILL.md"_s, "");
    load();
    const QString id = u"installed:"_s + folder;
    ASSERT_TRUE(m_viewModel.enabledSkillIDs().contains(id));

    m_viewModel.setSkillEnabled(false, id);
    EXPECT_FALSE(m_viewModel.enabledSkillIDs().contains(id));
    EXPECT_EQ(m_platform.privacySettingsOpened, 0);
    m_viewModel.setSkillEnabled(true, id);
    m_viewModel.setSkillEnabled(true, id);
    EXPECT_EQ(m_platform.privacySettingsOpened, 2);
    EXPECT_EQ(m_platform.onboardingShown, 2);

    m_viewModel.setSkillEnabled(false, id);
    load();
    EXPECT_TRUE(m_viewModel.enabledSkillIDs().contains(id));
}

TEST_F(SkillsLibrary, RemoteInstall_WaitsForConfirmationThenLandsInBothAgents)
{
    serveCatalogs();
    load();
    const SkillLibraryItem fixer = *recommended(u"gh-fix-ci"_s);
    QSignalSpy pending(&m_viewModel, &SkillsLibraryViewModel::pendingInstallChanged);
    m_viewModel.installSkill(fixer.id);
    m_viewModel.installSkill(fixer.id); // ignored while the first runs
    ASSERT_TRUE(waitUntil([this] { return m_viewModel.hasPendingInstall(); }));
    EXPECT_TRUE(installs(fixer.id));
    EXPECT_EQ(m_github.requestedPaths().count(
                  u"/api/repos/openai/skills/contents/skills/.curated/gh-fix-ci?ref="_s + curatedCommit),
        1);
    EXPECT_EQ(m_viewModel.pendingInstallTitle(), u"Install GH Fixer?"_s);
    EXPECT_TRUE(m_viewModel.pendingInstallDetail().contains(u"OpenAI Curated (openai/skills at aaaaaaaaaaaa)"_s));
    EXPECT_TRUE(
        m_viewModel.pendingInstallDetail().contains(u"~/.codex/skills/gh-fix-ci and ~/.claude/skills/gh-fix-ci"_s));
    EXPECT_EQ(m_viewModel.pendingInstallFiles(),
        (QStringList{ u"SKILL.md (8 bytes)"_s, u"scripts/fix.sh (9 bytes)"_s, u"agents/openai.yaml (74 bytes)"_s }));
    EXPECT_FALSE(QFileInfo::exists(scratchHome() + u"/.codex/skills/gh-fix-ci"_s)); // nothing before the answer

    m_viewModel.confirmPendingInstall();
    ASSERT_TRUE(waitUntil([&] { return !installs(fixer.id); }));
    EXPECT_EQ(m_viewModel.installStatusMessage(), u"Installed GH Fixer in ~/.codex/skills and ~/.claude/skills."_s);
    EXPECT_EQ(recommended(u"gh-fix-ci"_s), nullptr);
    EXPECT_TRUE(names(m_viewModel.installedSkills()).contains(u"GH Fixer"_s));
    for (const QString &root : { u"/.codex/skills/"_s, u"/.claude/skills/"_s })
        EXPECT_EQ(readFile(scratchHome() + root + u"gh-fix-ci/scripts/fix.sh"_s), "echo fix\n");
    EXPECT_FALSE(m_viewModel.hasPendingInstall());
    EXPECT_EQ(pending.count(), 2); // shown, then answered
}

TEST_F(SkillsLibrary, CancelledOrRefusedInstall_WritesNothingAndKeepsTheItem)
{
    serveCatalogs();
    load();
    const QString fixer = recommended(u"gh-fix-ci"_s)->id;
    m_viewModel.installSkill(fixer);
    ASSERT_TRUE(waitUntil([this] { return m_viewModel.hasPendingInstall(); }));
    m_viewModel.cancelPendingInstall();
    EXPECT_FALSE(installs(fixer));
    EXPECT_EQ(m_viewModel.installStatusMessage(), QString());

    const QString linky = recommended(u"linky"_s)->id;
    m_viewModel.installSkill(linky);
    ASSERT_TRUE(waitUntil([&] { return !installs(linky); }));
    EXPECT_FALSE(m_viewModel.hasPendingInstall());
    EXPECT_EQ(
        m_viewModel.installStatusMessage(), u"The skill was not installed: skills/.curated/linky/evil is a link."_s);
    EXPECT_NE(recommended(u"linky"_s), nullptr);
    EXPECT_FALSE(QFileInfo::exists(scratchHome() + u"/.codex/skills"_s));
    EXPECT_FALSE(QFileInfo::exists(scratchHome() + u"/.claude/skills"_s));
}

TEST_F(SkillsLibrary, ComputerUseInstall_FollowsTheRuntime)
{
    using Runtime = SkillsLibraryPlatform::ComputerUseRuntime;
    struct Case {
        Runtime runtime;
        bool settingsOpen;
        QString summary;
        QString message;
    };
    const QList<Case> cases{
        { Runtime::NeedsPython, false, u"Install Corvane local Computer Use runtime (requires Python 3)."_s,
            u"Computer Use was not installed: it needs Python 3. Install Python 3, relaunch Corvane, and retry."_s },
        { Runtime::TurnedOff, false,
            u"Computer use is turned off. Turn on \u201cAllow computer use\u201d in Settings to install it."_s,
            u"Computer Use was not installed: computer use is turned off. Turn on \u201cAllow computer use\u201d in "
            "Settings, then retry."_s },
        { Runtime::Unavailable, false, u"The computer-use runtime could not be prepared."_s,
            u"Computer Use was not installed: Corvane could not prepare its computer-use runtime in "
            "~/.corvane/computer-use. Check that the folder can be written, then retry."_s },
        { Runtime::Ready, true, u"Control desktop apps from Claude using Corvane's local Computer Use MCP runtime."_s,
            u"Installed Computer Use, prepared Corvane local runtime, and opened the desktop's accessibility settings. "
            "Turn on the accessibility bus there, then retry."_s },
        { Runtime::Ready, false, u"Control desktop apps from Claude using Corvane's local Computer Use MCP runtime."_s,
            u"Installed Computer Use and prepared Corvane local runtime. Turn on the accessibility bus in the Computer "
            "Use panel before first use; screenshots need an X display."_s },
    };
    for (const Case &each : cases) {
        QDir(scratchHome() + u"/.codex"_s).removeRecursively();
        QDir(scratchHome() + u"/.claude"_s).removeRecursively();
        m_platform.runtime = each.runtime;
        m_platform.privacySettingsOpen = each.settingsOpen;
        load();
        ASSERT_NE(recommended(u"computer-use"_s), nullptr);
        EXPECT_EQ(recommended(u"computer-use"_s)->summary, each.summary);
        m_viewModel.installSkill(u"local-bridge:computer-use"_s);
        ASSERT_TRUE(waitUntil([this] { return !installs(u"local-bridge:computer-use"_s); }));
        ASSERT_TRUE(waitUntil([&] { return m_viewModel.installStatusMessage() == each.message; }))
            << m_viewModel.installStatusMessage().toStdString();
        const bool installed = each.runtime == Runtime::Ready;
        EXPECT_EQ(names(m_viewModel.installedSkills()), installed ? QStringList{ u"Computer Use"_s } : QStringList());
        EXPECT_EQ(recommended(u"computer-use"_s) == nullptr, installed);
        EXPECT_EQ(QFileInfo::exists(scratchHome() + u"/.claude/skills/computer-use/agents/openai.yaml"_s), installed);
        EXPECT_EQ(QFileInfo::exists(scratchHome() + u"/.codex/skills/computer-use"_s), installed);
    }
    EXPECT_EQ(m_platform.onboardingShown, 2);
}

// On this system, as it is: with a Python 3 present and computer use not turned on in Settings,
// the card says where to turn it on, and installing it writes nothing into the agents' folders.
TEST(SkillsLibraryOnThisSystem, ComputerUseCard_TellsTheTruthAndWritesNothing)
{
    if (!QFileInfo(u"/usr/bin/python3"_s).isExecutable())
        GTEST_SKIP() << "no /usr/bin/python3 here";
    FakeGitHub github;
    InstalledSkillLibrary library(SkillRoots::inHome());
    SkillsLibraryViewModel viewModel(library, SkillsLibraryDesktop::platform(), github.endpoints());
    bool done = false;
    viewModel.loadSkills([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    ASSERT_FALSE(viewModel.recommendedSkills().isEmpty());
    const SkillLibraryItem computerUse = viewModel.recommendedSkills().first();
    ASSERT_EQ(computerUse.id, u"local-bridge:computer-use"_s);
    EXPECT_FALSE(computerUse.summary.contains(u"Python"_s)) << computerUse.summary.toStdString();
    EXPECT_EQ(computerUse.summary,
        u"Computer use is turned off. Turn on \u201cAllow computer use\u201d in Settings to install it."_s);

    viewModel.installSkill(computerUse.id);
    ASSERT_TRUE(waitUntil([&] { return !viewModel.installStatusMessage().isEmpty(); }));
    EXPECT_EQ(viewModel.installStatusMessage(),
        u"Computer Use was not installed: computer use is turned off. Turn on \u201cAllow computer use\u201d in "
        "Settings, then retry."_s);
    EXPECT_FALSE(QFileInfo::exists(scratchHome() + u"/.claude/skills/computer-use"_s));
    EXPECT_FALSE(QFileInfo::exists(scratchHome() + u"/.codex/skills/computer-use"_s));
}

TEST(SkillListModel, RowsChangeInPlaceWhileTheIdsStay)
{
    SkillListModel model;
    ItemModelTester tester(&model);
    const auto item = [](const QString &slug, std::optional<QString> repository = {}) {
        SkillLibraryItem made;
        made.id = slug;
        made.slug = slug;
        made.displayName = slug;
        made.remoteRepository = repository;
        made.remotePath = repository ? std::optional(u"skills/"_s + slug) : std::nullopt;
        return made;
    };
    model.setItems({ item(u"notes"_s), item(u"Computer_Use"_s), item(u"remote"_s, u"o/r"_s) });
    const auto help = [&model](int row) { return model.index(row).data(SkillListModel::InstallHelpRole).toString(); };
    EXPECT_EQ(help(0), u"Open skill source"_s);
    EXPECT_EQ(help(1), u"Install skill"_s);
    EXPECT_EQ(help(2), u"Install skill"_s);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setStates({ u"notes"_s }, { u"remote"_s });
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(model.index(0).data(SkillListModel::IsEnabledRole).toBool());
    EXPECT_TRUE(model.index(2).data(SkillListModel::IsInstallingRole).toBool());

    SkillLibraryItem renamed = item(u"notes"_s);
    renamed.summary = u"now described"_s;
    model.setItems({ renamed, item(u"Computer_Use"_s), item(u"remote"_s, u"o/r"_s) });
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(model.index(0).data(SkillListModel::IsEnabledRole).toBool()); // states kept

    model.setItems({ item(u"remote"_s, u"o/r"_s) });
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.count(), 1);
}

TEST(SkillsLibraryLifetime, ClosedScreenWhileLoading_DropsTheAnswer)
{
    FakeGitHub github;
    github.addRepository(u"openai/skills"_s, curatedCommit, { { u"skills/.curated/a/SKILL.md"_s, { "# A" } } });
    github.hold(u"/contents/"_s);
    FakeSkillsPlatform platform;
    InstalledSkillLibrary library(SkillRoots::inHome());
    auto viewModel = std::make_unique<SkillsLibraryViewModel>(library, platform, github.endpoints());
    bool done = false;
    viewModel->loadSkills([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return viewModel->isLoadingRecommended(); }));
    viewModel.reset();
    github.release();
    // Both the held request's end and a reload of the shared list find nothing of the screen left.
    library.reload();
    EXPECT_TRUE(waitUntil([&library] { return library.hasLoaded(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
}

TEST_F(SkillsLibrary, Links_OpenOnlyUsableAddresses)
{
    serveCatalogs();
    load();
    m_viewModel.openSource(recommended(u"gh-fix-ci"_s)->id);
    m_viewModel.openLearnMore();
    UserDefaults::setValue(Preferences::skillsLearnMoreAddress.key, u"javascript:alert(1)"_s);
    EXPECT_FALSE(m_viewModel.hasLearnMoreURL());
    m_viewModel.openLearnMore();
    EXPECT_EQ(m_platform.openedURLs,
        (QList<QUrl>{ QUrl(m_github.endpoints().web + u"/openai/skills/tree/"_s + curatedCommit
                          + u"/skills/.curated/gh-fix-ci"_s),
            QUrl(u"https://developers.openai.com/codex/skills"_s) }));
}
