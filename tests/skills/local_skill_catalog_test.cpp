#include "skills/local_skill_catalog.h"
#include "skills/skill_icons.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

QString claudeRoot()
{
    return scratchHome() + u"/.claude/skills"_s;
}

QString codexRoot()
{
    return scratchHome() + u"/.codex/skills"_s;
}

QString writeSkill(const QString &folder, const QByteArray &markdown)
{
    writeFile(folder + u"/SKILL.md"_s, markdown);
    return folder;
}

QStringList displayNames(const QList<SkillLibraryItem> &items)
{
    QStringList names;
    for (const SkillLibraryItem &item : items)
        names.append(item.displayName);
    return names;
}

struct TextCase {
    const char *name;
    const char *markdown;
    std::optional<QString> description;
    std::optional<QString> heading;
    std::optional<QString> summary;
};

class SkillMarkdown : public testing::TestWithParam<TextCase>
{
};

} // namespace

TEST_P(SkillMarkdown, ReadsFrontMatterHeadingAndSummary)
{
    const QString markdown = QString::fromUtf8(GetParam().markdown);
    EXPECT_EQ(LocalSkillCatalog::frontMatterValue(u"description"_s, markdown), GetParam().description);
    EXPECT_EQ(LocalSkillCatalog::firstHeading(markdown), GetParam().heading);
    EXPECT_EQ(LocalSkillCatalog::summaryLine(markdown), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(Texts, SkillMarkdown,
    testing::Values(TextCase{ "FrontMatterAndBody",
                        "---\nname: pdf\ndescription: \"Reads PDFs\"\n---\n\n## Second level\nFirst line",
                        u"Reads PDFs"_s, u"Second level"_s, u"First line"_s },
        TextCase{ "NoFrontMatter", "# Title\n\n```sh\nrun\n```\nPlain", std::nullopt, u"Title"_s, u"run"_s },
        // Without its closing line the front matter is still searched, but the body is the whole text.
        TextCase{
            "UnclosedFrontMatter", "---\ndescription: open\n# Late heading", u"open"_s, u"Late heading"_s, u"---"_s },
        TextCase{ "KeysAfterTheClosingLine", "---\nname: a\n---\ndescription: late", std::nullopt, std::nullopt,
            u"description: late"_s },
        // A block value gives only the sign on its own line; an empty value ends the search.
        TextCase{ "FoldedDescription", "---\ndescription: >\n  long text\n---\nBody", u">"_s, std::nullopt, u"Body"_s },
        TextCase{ "EmptyDescription", "---\ndescription:\ndescription: second\n---\n", std::nullopt, std::nullopt,
            std::nullopt },
        TextCase{ "CarriageReturns", "---\r\ndescription: crlf\r\n---\r\n#  Head \r\nText\r\n", u"crlf"_s, u"Head"_s,
            u"Text"_s },
        TextCase{ "Empty", "", std::nullopt, std::nullopt, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocalSkillCatalog, HumanizedName_SplitsAndCapitalises)
{
    const QList<std::pair<QString, QString>> cases{
        { u"gh-address-comments"_s, u"Gh Address Comments"_s },
        { u"ios_simulator"_s, u"iOS Simulator"_s },
        { u"web/mixedCASE"_s, u"Web Mixedcase"_s },
        { u"--_/"_s, QString() },
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(LocalSkillCatalog::humanizedName(name), expected) << name.toStdString();
}

TEST(SkillInterfaceMetadata, Parse_ReadsTheFlatInterfaceBlock)
{
    const auto metadata = SkillInterfaceMetadata::parse(u"name: outside\n"
                                                        "interface:\n"
                                                        "  # a comment\n"
                                                        "\n"
                                                        "  display_name: 'Quoted Name'\n"
                                                        "  icons:\n"
                                                        "    icon_large: \"./large.png\"\n"
                                                        "  short_description: \"\"\n"
                                                        "short_description: after the block\n"
                                                        "  icon_small: small.png\n"_s);
    EXPECT_EQ(metadata.displayName, u"Quoted Name"_s);
    EXPECT_EQ(metadata.iconLargePath, u"./large.png"_s); // a nested key counts as a key of its own
    EXPECT_EQ(metadata.shortDescription, std::nullopt); // two quotes and nothing between them
    EXPECT_EQ(metadata.iconSmallPath, std::nullopt); // the unindented key ended the block
    EXPECT_EQ(SkillInterfaceMetadata::parse(u"display_name: x\n"_s), SkillInterfaceMetadata{});
}

TEST(LocalSkillCatalog, ResolveAssetURL_StaysInTheFolderUnlessAWebAddress)
{
    const QString folder = u"/skills/pdf"_s;
    EXPECT_EQ(LocalSkillCatalog::resolveAssetURL(u"./assets/icon.png"_s, folder),
        QUrl::fromLocalFile(u"/skills/pdf/assets/icon.png"_s));
    EXPECT_EQ(
        LocalSkillCatalog::resolveAssetURL(u"/icon.png"_s, folder), QUrl::fromLocalFile(u"/skills/pdf/icon.png"_s));
    EXPECT_EQ(LocalSkillCatalog::resolveAssetURL(u"https://cdn.example.invalid/i.png"_s, folder),
        QUrl(u"https://cdn.example.invalid/i.png"_s));
    EXPECT_EQ(LocalSkillCatalog::resolveAssetURL(u"   "_s, folder), std::nullopt);
    EXPECT_EQ(LocalSkillCatalog::resolveAssetURL(std::nullopt, folder), std::nullopt);
}

TEST(LocalSkillCatalog, BothRootsMissing_NoSkills)
{
    EXPECT_TRUE(LocalSkillCatalog::loadInstalledSkills().isEmpty());
}

TEST(LocalSkillCatalog, Skill_DescribedByFrontMatterBodyAndMetadata)
{
    const QString pdf = writeSkill(claudeRoot() + u"/pdf"_s,
        "---\nname: pdf-reader\ndescription: Reads PDF files\n---\n## PDF Tools\nUse it for PDFs.");
    const QString bare = writeSkill(claudeRoot() + u"/my_tool"_s, "");
    const QString described = writeSkill(codexRoot() + u"/slides"_s, "---\nname: slide-maker\n---\nMakes slides.");
    writeFile(described + u"/agents/openai.yaml"_s,
        "interface:\n  display_name: \"Slide Studio\"\n  icon_small: ./small.png\n  icon_large: ./assets/large.png\n");
    writeFile(described + u"/assets/large.png"_s, "picture");

    const QList<SkillLibraryItem> items = LocalSkillCatalog::loadInstalledSkills();
    ASSERT_EQ(displayNames(items), (QStringList{ u"My Tool"_s, u"PDF Tools"_s, u"Slide Studio"_s }));

    const SkillLibraryItem &tool = items[0];
    EXPECT_EQ(tool.summary, u"Skill instructions"_s);
    EXPECT_EQ(tool.slug, u"my_tool"_s);
    EXPECT_EQ(tool.iconURL, std::nullopt);

    const SkillLibraryItem &reader = items[1];
    EXPECT_EQ(reader.id, u"installed:"_s + pdf);
    EXPECT_EQ(reader.summary, u"Reads PDF files"_s);
    EXPECT_EQ(reader.markdownPath, pdf + u"/SKILL.md"_s);
    EXPECT_EQ(reader.directoryPath, pdf);
    EXPECT_EQ(reader.sourceURL, QUrl::fromLocalFile(pdf + u"/SKILL.md"_s));
    EXPECT_EQ(reader.source, SkillSource::Personal);
    EXPECT_EQ(reader.remoteRepository, std::nullopt);

    const SkillLibraryItem &slides = items[2];
    EXPECT_EQ(slides.summary, u"Makes slides."_s);
    EXPECT_EQ(slides.iconURL, QUrl::fromLocalFile(described + u"/assets/large.png"_s));

    // Reading an unchanged folder again gives the same items.
    EXPECT_EQ(LocalSkillCatalog::loadInstalledSkills(), items);
}

// A skill's icon is read only when it is a regular file of bounded size inside the skill's folder:
// a FIFO named as an icon (which would block whoever opens it), a device, a folder, a file or link
// leading outside the skill, a huge file or a web address give the skill no picture.
TEST(LocalSkillCatalog, IconOnlyFromABoundedRegularFileInsideTheSkill)
{
    const QString outside = writeFile(scratchHome() + u"/outside.png"_s, "picture");
    struct Case {
        const char *slug;
        QString declared;
        std::function<void(const QString &folder)> make; // makes the declared icon in the skill's folder
        bool keeps;
    };
    const QList<Case> cases{
        { "plain", u"./icon.png"_s, [](const QString &folder) { writeFile(folder + u"/icon.png"_s, "picture"); },
            true },
        { "linked-inside", u"icon.png"_s,
            [](const QString &folder) {
                writeFile(folder + u"/assets/real.png"_s, "picture");
                QFile::link(folder + u"/assets/real.png"_s, folder + u"/icon.png"_s);
            },
            true },
        { "fifo", u"./icon.png"_s,
            [](const QString &folder) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/icon.png"_s).constData(), 0600), 0);
            },
            false },
        { "device", u"./icon.png"_s,
            [](const QString &folder) { QFile::link(u"/dev/zero"_s, folder + u"/icon.png"_s); }, false },
        { "folder", u"./icon.png"_s, [](const QString &folder) { QDir().mkpath(folder + u"/icon.png"_s); }, false },
        { "parent", u"../../../outside.png"_s, [](const QString &) {}, false },
        { "linked-outside", u"./icon.png"_s,
            [&](const QString &folder) { QFile::link(outside, folder + u"/icon.png"_s); }, false },
        { "huge", u"./icon.png"_s,
            [](const QString &folder) {
                QFile big(folder + u"/icon.png"_s);
                ASSERT_TRUE(big.open(QIODevice::WriteOnly));
                ASSERT_TRUE(big.resize(SkillIcons::maxIconFileBytes + 1));
            },
            false },
        { "web", u"https://tracker.example/icon.png"_s, [](const QString &) {}, false },
    };
    for (const Case &each : cases) {
        const QString folder = writeSkill(claudeRoot() + u'/' + QString::fromLatin1(each.slug), "# Skill");
        writeFile(folder + u"/agents/openai.yaml"_s, "interface:\n  icon_small: \"" + each.declared.toUtf8() + "\"\n");
        each.make(folder);
    }

    const QList<SkillLibraryItem> items = LocalSkillCatalog::loadInstalledSkills();
    ASSERT_EQ(items.size(), cases.size());
    for (const Case &each : cases) {
        const auto item = std::ranges::find(items, QString::fromLatin1(each.slug), &SkillLibraryItem::slug);
        ASSERT_NE(item, items.end()) << each.slug;
        EXPECT_EQ(item->iconURL.has_value(), each.keeps) << each.slug;
    }
}

TEST(LocalSkillCatalog, MalformedFiles_StillGiveAnItem)
{
    // Front matter without its closing line: the body is the whole file.
    writeSkill(claudeRoot() + u"/unclosed"_s, "---\nname: other\nno closing line\n");
    // Not UTF-8: read as an empty text, described by its metadata and folder name only.
    const QString binary = writeSkill(claudeRoot() + u"/binary-notes"_s, "# Title \xff\xfe\n");
    writeFile(binary + u"/agents/openai.yaml"_s, "interface:\n  short_description: From metadata\n");

    const QList<SkillLibraryItem> items = LocalSkillCatalog::loadInstalledSkills();
    ASSERT_EQ(displayNames(items), (QStringList{ u"Binary Notes"_s, u"Other"_s }));
    EXPECT_EQ(items[0].summary, u"From metadata"_s);
    EXPECT_EQ(items[1].summary, u"---"_s);
}

TEST(LocalSkillCatalog, DuplicateSlugs_FirstRootWins)
{
    const QString claudePdf = writeSkill(claudeRoot() + u"/pdf"_s, "# Claude PDF");
    writeSkill(codexRoot() + u"/PDF"_s, "# Codex PDF");
    writeSkill(codexRoot() + u"/Review"_s, "# review");
    writeSkill(codexRoot() + u"/shared"_s, "# Shared");
    writeSkill(claudeRoot() + u"/.system/shared"_s, "# Shared system");

    const QList<SkillLibraryItem> items = LocalSkillCatalog::loadInstalledSkills();
    ASSERT_EQ(displayNames(items), (QStringList{ u"Claude PDF"_s, u"review"_s, u"Shared system"_s }));
    EXPECT_EQ(items[0].id, u"installed:"_s + claudePdf);
    EXPECT_EQ(items[0].slug, u"pdf"_s);
    EXPECT_EQ(items[2].source, SkillSource::System);
}

TEST(LocalSkillCatalog, Locate_OpensSystemFolderAndSkipsHiddenEntriesAndLinks)
{
    writeSkill(codexRoot() + u"/Zeta"_s, "");
    writeSkill(codexRoot() + u"/.system/installer"_s, "");
    writeSkill(codexRoot() + u"/.system/.hidden"_s, "");
    writeFile(codexRoot() + u"/.system/SKILL.md"_s, "");
    writeSkill(codexRoot() + u"/.hidden"_s, "");
    writeSkill(codexRoot() + u"/alpha"_s, "");
    writeFile(codexRoot() + u"/loose-file"_s, "");
    const QString elsewhere = writeSkill(scratchHome() + u"/elsewhere/linked"_s, "");
    ASSERT_TRUE(QFile::link(elsewhere, codexRoot() + u"/linked"_s));

    const QList<LocalSkillCatalog::LocatedSkillDirectory> located
        = LocalSkillCatalog::locateSkillDirectories(codexRoot());
    const QList<LocalSkillCatalog::LocatedSkillDirectory> expected{
        { codexRoot() + u"/.system/installer"_s, SkillSource::System },
        { codexRoot() + u"/alpha"_s, SkillSource::Personal },
        { codexRoot() + u"/Zeta"_s, SkillSource::Personal },
    };
    EXPECT_EQ(located, expected);
    EXPECT_TRUE(LocalSkillCatalog::locateSkillDirectories(scratchHome() + u"/missing"_s).isEmpty());
}

TEST(LocalSkillCatalog, FifoAsSkillFile_DoesNotBlockTheScan)
{
    const QString folder = claudeRoot() + u"/piped"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/SKILL.md"_s).constData(), 0600), 0);

    const QList<SkillLibraryItem> items = LocalSkillCatalog::loadInstalledSkills();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].displayName, u"Piped"_s);
}
