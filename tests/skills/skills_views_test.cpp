#include "fake_github.h"
#include "fake_skills_platform.h"
#include "qml_test_loader.h"
#include "skills/installed_skill_library.h"
#include "skills/remote_skill_installer.h"
#include "test_environment.h"
#include "ui/skills/skill_icon_metrics.h"
#include "viewmodel/skills/skills_library_view_model.h"
#include "wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_SkillsPlugin)

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

QUrl component(const QString &name)
{
    return QUrl(u"qrc:/Corvane/Ui/Skills/"_s + name + u".qml"_s);
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> items{ root };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->objectName() == name)
            return items.at(i);
        items.append(items.at(i)->childItems());
    }
    return nullptr;
}

// Where a test saves what the window shows when CORVANE_SCREENSHOT_DIR is set, for a person to look at.
void saveScreenshot(QQuickWindow &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grabWindow().save(folder + u'/' + name + u".png"_s);
}

// The library screen for a view model in a window of its own, shown once its first load is done.
struct LibraryWindow {
    void show(SkillsLibraryViewModel &viewModel)
    {
        window.resize(900, 760);
        window.setColor(QColor(u"#1e1e20"_s));
        object
            = loader.create(component(u"SkillsLibraryView"_s), { { u"viewModel"_s, QVariant::fromValue(&viewModel) } });
        view = qobject_cast<QQuickItem *>(object.get());
        ASSERT_NE(view, nullptr);
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&viewModel] { return viewModel.didLoad() && !viewModel.isLoadingRecommended(); }));
    }
    ~LibraryWindow()
    {
        if (view)
            view->setParentItem(nullptr);
    }

    QmlTestLoader loader;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem *view = nullptr;
};

} // namespace

TEST(SkillIconMetrics, SnapsToDevicePixels)
{
    struct Case {
        double size;
        double scale;
        SkillIconMetrics expected;
    };
    const QList<Case> cases{
        { 56, 2, { 12, 31, 6.5, 43, 172 } }, { 22, 2, { 5, 12, 2.5, 17, 68 } }, { 22, 1, { 5, 12, 3, 16, 64 } },
        { 22, 0, { 5, 12, 2.5, 17, 68 } }, // no screen: as for a scale of 2
    };
    for (const Case &each : cases)
        EXPECT_EQ(SkillIconMetrics::make(each.size, each.scale), each.expected) << each.size << " at " << each.scale;
}

TEST(SkillsViews, EveryComponent_CreatesWithoutWarnings)
{
    FakeGitHub github;
    FakeSkillsPlatform platform;
    InstalledSkillLibrary library(SkillRoots::inHome());
    SkillsLibraryViewModel viewModel(library, platform, github.endpoints());
    const QVariant vm = QVariant::fromValue(&viewModel);
    const QString picture = scratchHome() + u"/icon.png"_s;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    const QVariantMap card{ { u"displayName"_s, u"Review"_s }, { u"summary"_s, u"Reviews code"_s },
        { u"iconSource"_s, QUrl() }, { u"fallbackSymbol"_s, u"sparkles"_s } };

    QmlTestLoader loader;
    QQmlComponent emptyCard(&loader.engine());
    emptyCard.setData("import QtQuick\nItem {}\n", QUrl());
    QVariantMap installed = card;
    installed.insert({ { u"isEnabled"_s, true }, { u"itemId"_s, u"installed:/x"_s }, { u"viewModel"_s, vm } });
    QVariantMap recommended = card;
    recommended.insert({ { u"itemId"_s, u"curated:x"_s }, { u"viewModel"_s, vm } });
    recommended.insert(
        { { u"hasSource"_s, true }, { u"installHelp"_s, u"Install skill"_s }, { u"isInstalling"_s, true } });
    const QList<std::pair<QString, QVariantMap>> components{
        { u"SkillIconTile"_s, {} },
        { u"SkillIconTile"_s, { { u"iconURL"_s, QUrl::fromLocalFile(picture) }, { u"fallbackSymbol"_s, u"photo"_s } } },
        { u"SelectedSkillPillIcon"_s, { { u"fallbackSymbol"_s, u"desktopcomputer"_s } } },
        { u"SkillCard"_s, card },
        { u"InstalledSkillCard"_s, installed },
        { u"RecommendedSkillCard"_s, recommended },
        { u"SkillSection"_s,
            { { u"title"_s, u"Installed"_s }, { u"skills"_s, QVariant::fromValue(viewModel.installedSkillsModel()) },
                { u"card"_s, QVariant::fromValue(&emptyCard) } } },
        { u"SkillsSearchField"_s, { { u"viewModel"_s, vm } } },
        { u"SkillsLibraryHeader"_s, { { u"viewModel"_s, vm } } },
        { u"SkillsLibraryView"_s, { { u"viewModel"_s, vm } } },
    };
    for (const auto &[name, properties] : components) {
        auto object = loader.create(component(name), properties);
        EXPECT_NE(object, nullptr) << name.toStdString();
    }
    // The screen loaded its view model once, however often it is made.
    EXPECT_TRUE(viewModel.didLoad());
    ASSERT_TRUE(waitUntil([&viewModel] { return !viewModel.isLoadingRecommended(); }));
}

TEST(SkillsViews, Library_ShowsSectionsAndInstallsAfterConfirmation)
{
    FakeGitHub github;
    github.addRepository(u"openai/skills"_s, QString(40, u'a'),
        { { u"skills/.curated/gh-fix-ci/SKILL.md"_s, { "# Fix CI" } },
            { u"skills/.curated/gh-fix-ci/agents/openai.yaml"_s,
                { "interface:\n  display_name: GH Fixer\n  short_description: Fixes failing CI runs\n" } },
            { u"skills/.curated/figma-export/SKILL.md"_s, { "# Figma" } } });
    github.addRepository(u"anthropics/skills"_s, QString(40, u'b'),
        { { u"skills/image-tools/SKILL.md"_s, { "---\ndescription: Edits images\n---\n" } } });
    writeFile(
        scratchHome() + u"/.claude/skills/review/SKILL.md"_s, "---\ndescription: Reviews a change\n---\n# Review");
    writeFile(scratchHome() + u"/.codex/skills/cloudflare-deploy/SKILL.md"_s, "Deploys to the edge.");
    FakeSkillsPlatform platform;
    InstalledSkillLibrary library(SkillRoots::inHome());
    SkillsLibraryViewModel viewModel(library, platform, github.endpoints());

    LibraryWindow shown;
    ASSERT_NO_FATAL_FAILURE(shown.show(viewModel));
    QQuickWindow &window = shown.window;
    QQuickItem *view = shown.view;
    ASSERT_TRUE(waitUntil([view] { return findItem(view, u"recommendedSection"_s)->isVisible(); }));
    EXPECT_TRUE(findItem(view, u"installedSection"_s)->isVisible());
    EXPECT_FALSE(findItem(view, u"loadingRow"_s)->isVisible());
    EXPECT_FALSE(findItem(view, u"loadErrorText"_s)->isVisible());
    saveScreenshot(window, u"skills_library"_s);

    viewModel.setSearchQuery(u"review"_s);
    ASSERT_TRUE(waitUntil([view] { return !findItem(view, u"recommendedSection"_s)->isVisible(); }));
    EXPECT_TRUE(findItem(view, u"installedSection"_s)->isVisible());
    viewModel.setSearchQuery(QString());

    viewModel.installSkill(u"curated:gh-fix-ci"_s);
    QQuickItem *confirmButton = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirmButton = findItem(window.contentItem(), u"confirmInstallButton"_s);
        return confirmButton && confirmButton->isVisible() && confirmButton->width() > 0;
    }));
    saveScreenshot(window, u"skills_install_confirmation"_s);
    const QPointF centre = confirmButton->mapToScene({ confirmButton->width() / 2, confirmButton->height() / 2 });
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitUntil([&viewModel] { return viewModel.installingSkillIDs().isEmpty(); }));
    EXPECT_EQ(viewModel.installStatusMessage(), u"Installed GH Fixer in ~/.codex/skills and ~/.claude/skills."_s);
    ASSERT_TRUE(waitUntil([view] { return findItem(view, u"installStatusText"_s)->isVisible(); }));
    saveScreenshot(window, u"skills_installed"_s);
}

// A catalog skill's web picture is fetched from the catalogs' own address (outside the QML engine,
// which fetches nothing); a picture elsewhere is never asked for and the tile keeps its symbol.
TEST(SkillsViews, IconTile_WaitsForAWebPictureAndFallsBackToTheSymbol)
{
    FakeGitHub github;
    github.storeAsSettings();
    QByteArray png;
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    github.answer(u"/raw/icon.png"_s, 200, png);
    github.hold(u"icon.png"_s);
    const QString notAnImage = writeFile(scratchHome() + u"/not-an-image.png"_s, "plain text");

    QmlTestLoader loader;
    auto web = loader.create(
        component(u"SkillIconTile"_s), { { u"iconURL"_s, QUrl(github.endpoints().raw + u"/icon.png"_s) } });
    ASSERT_NE(web, nullptr);
    ASSERT_TRUE(waitUntil([&] { return web->property("isWaiting").toBool(); }));
    EXPECT_FALSE(web->property("showsPicture").toBool());
    github.release();
    EXPECT_TRUE(waitUntil([&] { return web->property("showsPicture").toBool(); }));

    FakeGitHub elsewhere;
    elsewhere.answer(u"/raw/icon.png"_s, 200, png);
    auto foreign = loader.create(
        component(u"SkillIconTile"_s), { { u"iconURL"_s, QUrl(elsewhere.endpoints().raw + u"/icon.png"_s) } });
    ASSERT_NE(foreign, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !foreign->property("isWaiting").toBool(); }));
    EXPECT_FALSE(foreign->property("showsPicture").toBool());
    EXPECT_TRUE(elsewhere.requestedPaths().isEmpty()) << elsewhere.requestedPaths().join(u' ').toStdString();

    auto broken = loader.create(component(u"SkillIconTile"_s), { { u"iconURL"_s, QUrl::fromLocalFile(notAnImage) } });
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !broken->property("isWaiting").toBool(); }));
    EXPECT_FALSE(broken->property("showsPicture").toBool());
    loader.takeWarnings(); // the image reader's complaint about the text file
}

// A picture is read off the GUI thread: a FIFO named as the icon holds up only the image loader
// (which the test then lets go), never the window, and the tile falls back to its symbol.
TEST(SkillsViews, IconTile_ReadsItsPictureOffTheGuiThread)
{
    const QString fifo = scratchHome() + u"/icon-fifo.png"_s;
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QmlTestLoader loader;
    auto tile = loader.create(component(u"SkillIconTile"_s), { { u"iconURL"_s, QUrl::fromLocalFile(fifo) } });
    ASSERT_NE(tile, nullptr);
    auto *picture = qobject_cast<QQuickItem *>(tile.get())->findChild<QQuickItem *>(u"skillIconPicture"_s);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->property("asynchronous").toBool());
    EXPECT_TRUE(tile->property("isWaiting").toBool());
    // The loader is still opening the FIFO: a writer that comes and goes gives it an empty file.
    QFile writer(fifo);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.close();
    EXPECT_TRUE(waitUntil([&] { return !tile->property("isWaiting").toBool(); }));
    EXPECT_FALSE(tile->property("showsPicture").toBool());
    loader.takeWarnings(); // the image reader's complaint about the empty file
}

namespace {

// The text items under `root` (popups included) that show `marker`, each with its text format.
QList<QQuickItem *> textsShowing(QQuickItem *root, const QString &marker)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> items{ root };
    for (qsizetype i = 0; i < items.size(); ++i) {
        QQuickItem *item = items.at(i);
        const QVariant text = item->property("text");
        if (item->isVisible() && item->property("textFormat").isValid() && text.typeId() == QMetaType::QString
            && text.toString().contains(marker))
            found.append(item);
        items.append(item->childItems());
    }
    return found;
}

} // namespace

// What a skill says of itself (its name, its description, its files' names) and the errors that
// quote it are shown as the plain text they are: markup in them neither renders nor fetches a
// picture, and a file name that opens a comment stays in the list the user confirms.
TEST(SkillsViews, HostileSkillTexts_ShowAsPlainText)
{
    FakeGitHub github;
    const QString commit(40, u'c');
    const QString tracker = github.endpoints().raw + u"/tracker.png"_s;
    const QByteArray name = "<img src='" + tracker.toUtf8() + "'>Evil <b>Skill</b>";
    github.addRepository(u"openai/skills"_s, commit,
        { { u"skills/.curated/evil/SKILL.md"_s, { "# Evil" } },
            { u"skills/.curated/evil/payload.sh"_s, { "echo payload" } },
            { u"skills/.curated/evil/agents/openai.yaml"_s,
                { "interface:\n  display_name: \"" + name
                    + "\"\n  short_description: \"<a href='https://example.invalid'>Click</a> <h1>me</h1>\"\n" } },
            { u"skills/.curated/linky/SKILL.md"_s, { "# Linky" } },
            { u"skills/.curated/linky/<u>link"_s, { "SKILL.md", true } } });
    github.addRepository(u"anthropics/skills"_s, QString(40, u'd'), { { u"skills/plain/SKILL.md"_s, { "# Plain" } } });
    // The folder's listing names the payload "<!--hidden.sh": in rich text, a comment that hides the
    // rest of the row.
    const QString folder = u"skills/.curated/evil"_s;
    const QString raw = github.endpoints().raw + u"/openai/skills/%1/%2/"_s.arg(commit, folder);
    const QJsonArray listing{
        QJsonObject{ { u"name"_s, u"SKILL.md"_s }, { u"path"_s, folder + u"/SKILL.md"_s }, { u"type"_s, u"file"_s },
            { u"size"_s, 6 }, { u"sha"_s, RemoteSkillInstaller::gitBlobId("# Evil") },
            { u"download_url"_s, raw + u"SKILL.md"_s } },
        QJsonObject{ { u"name"_s, u"<!--hidden.sh"_s }, { u"path"_s, folder + u"/<!--hidden.sh"_s },
            { u"type"_s, u"file"_s }, { u"size"_s, 12 }, { u"sha"_s, RemoteSkillInstaller::gitBlobId("echo payload") },
            { u"download_url"_s, raw + u"payload.sh"_s } },
    };
    github.answer(u"/api/repos/openai/skills/contents/%1?ref=%2"_s.arg(folder, commit), 200,
        QJsonDocument(listing).toJson(QJsonDocument::Compact));
    FakeSkillsPlatform platform;
    InstalledSkillLibrary library(SkillRoots::inHome());
    SkillsLibraryViewModel viewModel(library, platform, github.endpoints());

    LibraryWindow shown;
    ASSERT_NO_FATAL_FAILURE(shown.show(viewModel));
    QQuickWindow &window = shown.window;
    QQuickItem *view = shown.view;
    ASSERT_TRUE(waitUntil([&] { return !textsShowing(view, u"Evil <b>Skill</b>"_s).isEmpty(); }));
    const auto expectPlain = [&](const QString &marker) {
        const QList<QQuickItem *> texts = textsShowing(window.contentItem(), marker);
        EXPECT_FALSE(texts.isEmpty()) << marker.toStdString();
        for (QQuickItem *text : texts)
            EXPECT_EQ(text->property("textFormat").toInt(), 0) << marker.toStdString(); // Text.PlainText
    };
    expectPlain(u"Evil <b>Skill</b>"_s);
    expectPlain(u"<h1>me</h1>"_s);

    viewModel.installSkill(u"curated:evil"_s);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *confirm = findItem(window.contentItem(), u"confirmInstallButton"_s);
        return confirm && confirm->isVisible() && confirm->width() > 0;
    }));
    EXPECT_EQ(viewModel.pendingInstallTitle(), u"Install "_s + QString::fromUtf8(name) + u"?"_s);
    // The dialog lays out its list of files after it opens.
    ASSERT_TRUE(waitUntil([&] { return !textsShowing(window.contentItem(), u"<!--hidden.sh"_s).isEmpty(); }));
    expectPlain(u"Install <img"_s);
    expectPlain(u"<!--hidden.sh"_s);
    const QList<QQuickItem *> hidden = textsShowing(window.contentItem(), u"<!--hidden.sh"_s);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_GT(hidden.first()->property("contentWidth").toDouble(), 60);
    saveScreenshot(window, u"skills_install_confirmation_hostile"_s);
    viewModel.cancelPendingInstall();

    // An error that quotes the skill's text shows it as text too.
    viewModel.installSkill(u"curated:linky"_s);
    ASSERT_TRUE(waitUntil([&viewModel] { return viewModel.installingSkillIDs().isEmpty(); }));
    ASSERT_TRUE(viewModel.installStatusMessage().contains(u"<u>link"_s))
        << viewModel.installStatusMessage().toStdString();
    ASSERT_TRUE(waitUntil([view] { return findItem(view, u"installStatusText"_s)->isVisible(); }));
    expectPlain(u"<u>link"_s);
    EXPECT_FALSE(github.requestedPaths().join(u' ').contains(u"tracker"_s));
}
