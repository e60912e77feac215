#include "test_environment.h"
#include "ui/timeline/application_icon.h"
#include "ui/timeline/application_icons.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ApplicationIcons::DesktopEntry;

namespace {

// An application entry in the test's own data folder, with a red square as its icon.
QString installApplication(const QString &id, const QString &name, const QString &exec)
{
    const QString icon = TestEnvironment::scratchHome() + u"/icons/"_s + id + u".png"_s;
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::red);
    TestEnvironment::writeFile(icon, {});
    EXPECT_TRUE(image.save(icon, "PNG"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return TestEnvironment::writeFile(folder + u'/' + id + u".desktop"_s,
        u"[Desktop Entry]\nType=Application\nName=%1\nExec=%2 --new-window %u\nIcon=%3\n"_s.arg(name, exec, icon)
            .toUtf8());
}

TEST(ApplicationIcons, ReadsTheApplicationGroupOnly)
{
    const auto entry = ApplicationIcons::parseDesktopEntry(u"org.example.Viewer"_s,
        u"[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"/opt/viewer/bin/viewer\" %F\nIcon=viewer\n"
        "[Desktop Action New]\nName=New Window\nExec=other\n"_s);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (DesktopEntry{ u"org.example.Viewer"_s, u"Viewer"_s, u"viewer"_s, u"viewer"_s }));
    EXPECT_FALSE(ApplicationIcons::parseDesktopEntry(u"x"_s, u"[Desktop Entry]\nType=Link\nName=Web\n"_s));
    EXPECT_FALSE(ApplicationIcons::parseDesktopEntry(u"x"_s, u"Name=Loose\nType=Application\n"_s));
}

TEST(ApplicationIcons, FindsAnApplicationByIdOrWhileItRuns)
{
    installApplication(u"org.corvane.TestIdViewer"_s, u"Id Viewer"_s, u"/nonexistent/id-viewer"_s);
    // This test binary runs: an entry that starts it names a running application.
    installApplication(u"org.corvane.TimelineTests"_s, u"Timeline Tests"_s, QCoreApplication::applicationFilePath());

    const auto byID = ApplicationIcons::findIcon(u"org.corvane.TestIdViewer"_s);
    ASSERT_TRUE(byID);
    EXPECT_EQ(byID->size(), QSize(ApplicationIcons::iconPixels, ApplicationIcons::iconPixels));
    EXPECT_EQ(QColor(byID->pixel(16, 16)), QColor(Qt::red));
    EXPECT_TRUE(ApplicationIcons::findIcon(u"timeline tests"_s)); // by its name, any case
    EXPECT_TRUE(ApplicationIcons::cachedIcon(u"timeline tests"_s));
    // An application that does not run is found only by its id; a miss is not kept.
    EXPECT_FALSE(ApplicationIcons::findIcon(u"Id Viewer"_s));
    EXPECT_FALSE(ApplicationIcons::cachedIcon(u"Id Viewer"_s));
    EXPECT_FALSE(ApplicationIcons::findIcon(u"org.corvane.Missing"_s));
}

TEST(ApplicationIcons, TheItemShowsAnIconOnceFound)
{
    installApplication(u"org.corvane.ItemViewer"_s, u"Item Viewer"_s, u"/nonexistent/item-viewer"_s);
    ApplicationIcon item;
    EXPECT_FALSE(item.isAvailable());
    item.setApplicationName(u"org.corvane.ItemViewer"_s);
    ASSERT_TRUE(waitUntil([&] { return item.isAvailable(); }));
    item.setApplicationName(u"Nothing Like It"_s);
    EXPECT_FALSE(item.isAvailable());
}

} // namespace
