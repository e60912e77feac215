#include "model/path_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PathText, ClaudeProjectFolderNamesAsTheCliWritesThem)
{
    qputenv("HOME", "/home/dev_user"); // the next test gets its own scratch home again
    const std::pair<QString, QString> cases[] = {
        { u"/home/dev/projects/app"_s, u"-home-dev-projects-app"_s },
        { u"/tmp/peers/odd_dir.v1/work"_s, u"-tmp-peers-odd-dir-v1-work"_s },
        { u" /tmp/peers/odd_dir.v1/work/ "_s, u"-tmp-peers-odd-dir-v1-work"_s },
        { u" /home/dev/my project/ "_s, u"-home-dev-my-project"_s },
        { u"/home/dev/caf\u00e9"_s, u"-home-dev-caf-"_s },
        { u"/srv/w\u00f6rk dir"_s, u"-srv-w-rk-dir"_s },
        { u"/srv/w\u00f6rk dir/../x"_s, u"-srv-x"_s },
        { u"/home/dev/a/../b"_s, u"-home-dev-b"_s },
        { u"~/code/app"_s, u"-home-dev-user-code-app"_s },
        { u"~"_s, u"-home-dev-user"_s },
        { u"/"_s, u"-"_s },
        { u"  "_s, QString() },
    };
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(PathText::encodedClaudeProjectFolderName(path), folder) << path.toStdString();
}

// Names are cut to what the file system takes (bytes, not UTF-16 units), between characters as a
// person sees them, keeping a short extension.
TEST(PathText, FileNamesFitTheFileSystemsByteLimit)
{
    const QString cjk = QString(u'\u6587'); // three bytes
    const QString flag = u"\U0001F1E9\U0001F1EA"_s; // one character of eight bytes
    struct Case {
        QString name;
        qsizetype maxBytes;
        QString expected;
    };
    const Case cases[] = {
        { u"short.txt"_s, 255, u"short.txt"_s },
        { QString(255, u'a'), 255, QString(255, u'a') },
        { QString(300, u'a') + u".png"_s, 255, QString(251, u'a') + u".png"_s },
        { cjk.repeated(100) + u".pdf"_s, 255, cjk.repeated(83) + u".pdf"_s },
        { flag.repeated(40) + u".gif"_s, 255, flag.repeated(31) + u".gif"_s },
        // No extension, or one too long to keep, is cut like the rest.
        { cjk.repeated(100), 255, cjk.repeated(85) },
        { u"a."_s + QString(300, u'b'), 20, u"a."_s + QString(18, u'b') },
        { u".hidden"_s + QString(300, u'x'), 10, u".hiddenxxx"_s },
    };
    for (const Case &test : cases) {
        const QString capped = PathText::fileNameWithinBytes(test.name, test.maxBytes);
        EXPECT_EQ(capped, test.expected) << test.name.toStdString();
        EXPECT_LE(capped.toUtf8().size(), test.maxBytes);
    }
}

TEST(PathText, AbbreviatingHomeOnlyAtAFolderBoundary)
{
    const std::pair<QString, QString> cases[] = {
        { u"/home/ada/src/app"_s, u"~/src/app"_s },
        { u"/home/ada"_s, u"~"_s },
        { u"/home/adam/src"_s, u"/home/adam/src"_s },
        { u"/srv/home/ada"_s, u"/srv/home/ada"_s },
        { u"/"_s, u"/"_s },
    };
    for (const auto &[path, shown] : cases)
        EXPECT_EQ(PathText::abbreviatingHome(path, u"/home/ada"_s), shown) << path.toStdString();
    EXPECT_EQ(PathText::abbreviatingHome(u"/srv"_s, u"/"_s), u"/srv"_s);
}
