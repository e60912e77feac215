#include "fake_github.h"
#include "platform/store_file_status.h"
#include "skills/remote_skill_installer.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using RemoteSkillInstaller::ErrorType;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

const QString repository = u"owner/skills"_s;
const QString commit(40, u'c');

QByteArray bytes(qint64 size)
{
    return QByteArray(size, 'x');
}

// Every file below a folder, as relative path → content; hidden entries included.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class Installer : public testing::Test
{
protected:
    Installer()
    {
        m_github.addRepository(repository, commit,
            {
                { u"skills/deploy/SKILL.md"_s, { "---\nname: deploy\n---\n# Deploy" } },
                { u"skills/deploy/scripts/run.py"_s, { "print('run')\n" } },
                { u"skills/deploy/assets/logo.png"_s, { "\x89PNG\r\n" } },
                { u"skills/lower/skill.md"_s, { "# lower" } },
                { u"skills/nested/docs/SKILL.md"_s, { "# only below" } },
                { u"skills/linky/SKILL.md"_s, { "# linky" } },
                { u"skills/linky/evil"_s, { "/home/user/.ssh/id_rsa", true } },
                { u"skills/big/SKILL.md"_s, { "# big" } },
                { u"skills/big/huge.bin"_s, { bytes(RemoteSkillInstaller::maxFileBytes + 1) } },
                { u"skills/liar/SKILL.md"_s, { "# liar" } },
                { u"skills/swapped/SKILL.md"_s, { "# swapped" } },
                { u"skills/escape/SKILL.md"_s, { "# escape" } },
            });
        // A listing whose entry climbs out of the skill's folder.
        m_github.answer(u"/api/repos/owner/skills/contents/skills/escape?ref="_s + commit, 200,
            QJsonDocument(QJsonArray{ QJsonObject{ { u"name"_s, u".bashrc"_s },
                              { u"path"_s, u"skills/escape/../../../.bashrc"_s }, { u"type"_s, u"file"_s },
                              { u"size"_s, 4 }, { u"sha"_s, RemoteSkillInstaller::gitBlobId("evil") },
                              { u"download_url"_s, m_github.endpoints().raw + u"/evil"_s } } })
                .toJson());
        // Listings that offer a file from elsewhere: the same loopback server under another name, and
        // a host of nobody's choosing.
        const QString port = QString::number(QUrl(m_github.endpoints().raw).port());
        for (const auto &[folder, address] :
            { std::pair{ u"offsite"_s, u"http://localhost:"_s + port + u"/raw/offsite"_s },
                std::pair{ u"foreign"_s, u"https://skills.example.invalid/SKILL.md"_s } }) {
            m_github.answer(u"/api/repos/owner/skills/contents/skills/%1?ref=%2"_s.arg(folder, commit), 200,
                QJsonDocument(
                    QJsonArray{ QJsonObject{ { u"name"_s, u"SKILL.md"_s },
                        { u"path"_s, u"skills/%1/SKILL.md"_s.arg(folder) }, { u"type"_s, u"file"_s }, { u"size"_s, 4 },
                        { u"sha"_s, RemoteSkillInstaller::gitBlobId("# up") }, { u"download_url"_s, address } } })
                    .toJson());
        }
        m_github.answer(u"/raw/offsite"_s, 200, "# up");
        // A file served larger than its listing says, and one served with other bytes than listed.
        m_github.answer(u"/raw/owner/skills/%1/skills/liar/SKILL.md"_s.arg(commit), 200,
            bytes(RemoteSkillInstaller::maxFileBytes + 1));
        m_github.answer(u"/raw/owner/skills/%1/skills/swapped/SKILL.md"_s.arg(commit), 200, "# other bytes");
    }

    std::expected<RemoteSkillInstaller::PreparedSkill, RemoteSkillInstaller::Error> download(
        const QString &path, const QString &slug)
    {
        std::optional<std::expected<RemoteSkillInstaller::PreparedSkill, RemoteSkillInstaller::Error>> result;
        QObject context;
        RemoteSkillInstaller::download(m_network, m_github.endpoints(), SkillRoots::inHome(), repository, path, slug,
            commit, &context, [&result](auto answer) { result = std::move(answer); });
        EXPECT_TRUE(waitUntil([&result] { return result.has_value(); }));
        return result.value_or(std::unexpected(RemoteSkillInstaller::Error{}));
    }

    std::expected<QStringList, RemoteSkillInstaller::Error> install(const QString &path, const QString &slug)
    {
        const auto prepared = download(path, slug);
        if (!prepared)
            return std::unexpected(prepared.error());
        return RemoteSkillInstaller::write(*prepared, SkillRoots::inHome());
    }

    // Nothing at all in either root: no skill, no half-written or hidden folder.
    void expectRootsUntouched()
    {
        const SkillRoots roots = SkillRoots::inHome();
        EXPECT_EQ(entriesOf(roots.claude), QStringList());
        EXPECT_EQ(entriesOf(roots.codex), QStringList());
    }

    FakeGitHub m_github;
    QNetworkAccessManager m_network;
};

} // namespace

TEST_F(Installer, Install_WritesTheWholeFolderIntoBothRoots)
{
    // Surrounding blanks and a trailing slash name the same folder.
    const auto installed = install(u"  skills/deploy/ "_s, u"deploy"_s);
    ASSERT_TRUE(installed) << installed.error().message().toStdString();
    const SkillRoots roots = SkillRoots::inHome();
    EXPECT_EQ(*installed, (QStringList{ roots.codex + u"/deploy"_s, roots.claude + u"/deploy"_s }));
    const QMap<QString, QByteArray> expected{
        { u"SKILL.md"_s, "---\nname: deploy\n---\n# Deploy" },
        { u"scripts/run.py"_s, "print('run')\n" },
        { u"assets/logo.png"_s, "\x89PNG\r\n" },
    };
    EXPECT_EQ(filesBelow(roots.codex + u"/deploy"_s), expected);
    EXPECT_EQ(filesBelow(roots.claude + u"/deploy"_s), expected);
    EXPECT_EQ(entriesOf(roots.codex), QStringList{ u"deploy"_s }); // no staging folder left
    EXPECT_EQ(m_github.lastHeaders().value("user-agent"), "Corvane");
}

TEST_F(Installer, SkillMarkdown_MustLieAtTheTopInAnyCase)
{
    const auto lower = install(u"skills/lower"_s, u"lower"_s);
    ASSERT_TRUE(lower) << lower.error().message().toStdString();
    EXPECT_TRUE(QFile::exists(SkillRoots::inHome().claude + u"/lower/skill.md"_s));

    const auto nested = install(u"skills/nested"_s, u"nested"_s);
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().message(), u"The downloaded skill nested has no SKILL.md."_s);
}

TEST_F(Installer, HostileOrBrokenFolders_RefusedWithNothingWritten)
{
    const QString listingOfMissing
        = m_github.endpoints().api + u"/repos/owner/skills/contents/skills/missing?ref="_s + commit;
    const QList<std::tuple<QString, QString, QString>> cases{
        { u"skills/escape"_s, u"escape"_s, u"Invalid skill path: skills/escape/../../../.bashrc."_s },
        { u"skills/linky"_s, u"linky"_s, u"The skill was not installed: skills/linky/evil is a link."_s },
        { u"skills/big"_s, u"big"_s, u"The skill was not installed: huge.bin is larger than 2 MB."_s },
        { u"skills/liar"_s, u"liar"_s, u"The skill was not installed: SKILL.md is larger than 2 MB."_s },
        { u"skills/swapped"_s, u"swapped"_s,
            u"The skill was not installed: SKILL.md does not match the listed commit."_s },
        { u"skills/missing"_s, u"missing"_s, u"GitHub request failed (404) for %1."_s.arg(listingOfMissing) },
        { u"skills/offsite"_s, u"offsite"_s,
            u"The skill was not installed: skills/offsite/SKILL.md is offered from an address outside GitHub."_s },
        { u"skills/foreign"_s, u"foreign"_s,
            u"The skill was not installed: skills/foreign/SKILL.md is offered from an address outside GitHub."_s },
        { u"skills/deploy"_s, u"../deploy"_s, u"Invalid skill path: ../deploy."_s },
        { u"skills/deploy"_s, u" .. "_s, u"Invalid skill path:  .. ."_s },
        { u"  "_s, u"deploy"_s, u"Invalid skill path:   ."_s },
    };
    for (const auto &[path, slug, message] : cases) {
        const auto installed = install(path, slug);
        ASSERT_FALSE(installed) << path.toStdString();
        EXPECT_EQ(installed.error().message(), message);
        expectRootsUntouched();
    }
    // A file from elsewhere is refused with the listing that offers it, before it is read.
    EXPECT_FALSE(m_github.requestedPaths().contains(u"/raw/offsite"_s));
}

TEST(GitHubEndpoints, SkillFilesOnlyFromTheCatalogsOwnHosts)
{
    const GitHubEndpoints github;
    const GitHubEndpoints loopback{ u"http://127.0.0.1:8123/api"_s, u"http://127.0.0.1:8123/raw"_s,
        u"http://127.0.0.1:8123/web"_s };
    const QList<std::tuple<const GitHubEndpoints *, QString, bool>> cases{
        { &github, u"https://raw.githubusercontent.com/o/r/c/SKILL.md"_s, true },
        { &github, u"https://api.github.com/repos/o/r/contents/SKILL.md"_s, true },
        { &github, u"https://RAW.githubusercontent.com/o/r/c/SKILL.md"_s, true },
        { &github, u"http://raw.githubusercontent.com/o/r/c/SKILL.md"_s, false },
        { &github, u"https://raw.githubusercontent.com:8443/o/r/c/SKILL.md"_s, false },
        { &github, u"https://raw.githubusercontent.com.example.invalid/SKILL.md"_s, false },
        { &github, u"https://user@raw.githubusercontent.com/o/r/c/SKILL.md"_s, false },
        { &github, u"https://github.com/o/r/raw/c/SKILL.md"_s, false },
        { &github, u"https://example.invalid/SKILL.md"_s, false },
        { &github, u"file:///etc/passwd"_s, false },
        { &github, u"ftp://raw.githubusercontent.com/SKILL.md"_s, false },
        { &loopback, u"http://127.0.0.1:8123/raw/o/r/c/SKILL.md"_s, true },
        { &loopback, u"http://127.0.0.1:8124/raw/o/r/c/SKILL.md"_s, false },
        { &loopback, u"http://localhost:8123/raw/o/r/c/SKILL.md"_s, false },
        { &loopback, u"https://raw.githubusercontent.com/o/r/c/SKILL.md"_s, false },
    };
    for (const auto &[endpoints, address, serves] : cases)
        EXPECT_EQ(endpoints->servesSkillFiles(QUrl(address)), serves) << address.toStdString();
}

TEST_F(Installer, ExistingSkill_RefusedBeforeAnyRequest)
{
    const SkillRoots roots = SkillRoots::inHome();
    writeFile(roots.claude + u"/deploy/SKILL.md"_s, "# mine");
    const auto installed = install(u"skills/deploy"_s, u"deploy"_s);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(),
        (RemoteSkillInstaller::Error{ ErrorType::DestinationAlreadyExists, roots.claude + u"/deploy"_s }));
    EXPECT_TRUE(m_github.requestedPaths().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(roots.codex + u"/deploy"_s));
}

TEST_F(Installer, Write_NeverReplacesAndLandsInBothRootsOrNone)
{
    const SkillRoots roots = SkillRoots::inHome();
    const auto prepared = download(u"skills/deploy"_s, u"deploy"_s);
    ASSERT_TRUE(prepared);

    // The folder appeared while the user read the confirmation: even an empty one stays as it is.
    ASSERT_TRUE(QDir().mkpath(roots.claude + u"/deploy"_s));
    auto written = RemoteSkillInstaller::write(*prepared, roots);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().type, ErrorType::DestinationAlreadyExists);
    EXPECT_EQ(entriesOf(roots.claude), QStringList{ u"deploy"_s });
    EXPECT_EQ(entriesOf(roots.claude + u"/deploy"_s), QStringList());
    EXPECT_EQ(entriesOf(roots.codex), QStringList());
    ASSERT_TRUE(QDir(roots.claude).removeRecursively());

    // Claude's root cannot be made: the Codex copy is not left behind alone.
    writeFile(roots.claude, "a file where the folder should be");
    written = RemoteSkillInstaller::write(*prepared, roots);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().type, ErrorType::WriteFailed);
    EXPECT_EQ(entriesOf(roots.codex), QStringList());
}

// Skill files are written like the stores: on a full disk the install fails whole, nothing half
// written stays, the failing file is told of once with the system's reason, and with room again the
// same install lands.
TEST_F(Installer, Write_OnAFullDiskLeavesNothingAndIsToldOfLikeAStore)
{
    const SkillRoots roots = SkillRoots::inHome();
    const auto prepared = download(u"skills/deploy"_s, u"deploy"_s);
    ASSERT_TRUE(prepared);
    const QString disk = QFileInfo(roots.claude).absolutePath();
    ASSERT_TRUE(QDir().mkpath(roots.claude));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700")
        != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << "); this test runs as root";
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
    ASSERT_TRUE(QDir().mkpath(roots.claude));
    const QString filler = disk + u"/filler"_s;
    {
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        for (qsizetype size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.constData(), size_t(size)) == size) { }
        }
        ::close(fd);
    }

    const auto written = RemoteSkillInstaller::write(*prepared, roots);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().type, ErrorType::WriteFailed);
    EXPECT_EQ(entriesOf(roots.claude), QStringList()) << "no staging folder is left";
    EXPECT_EQ(entriesOf(roots.codex), QStringList());
    const QSet<QString> failing = StoreFileStatus::instance().failingPaths();
    EXPECT_TRUE(std::any_of(failing.cbegin(), failing.cend(), [&](const QString &path) {
        return path.startsWith(roots.claude + u'/');
    })) << "the failing file is told of";

    ASSERT_EQ(::unlink(QFile::encodeName(filler).constData()), 0);
    ASSERT_TRUE(RemoteSkillInstaller::write(*prepared, roots));
    EXPECT_EQ(filesBelow(roots.claude + u"/deploy"_s).value(u"SKILL.md"_s), "---\nname: deploy\n---\n# Deploy");
    EXPECT_EQ(filesBelow(roots.claude + u"/deploy"_s), filesBelow(roots.codex + u"/deploy"_s));
}

TEST(RemoteSkillInstaller, ComputerUseSkill_ReplacedOrRefreshedWhereInstalled)
{
    const SkillRoots roots = SkillRoots::inHome();
    QMap<QString, QByteArray> expected;
    for (const auto &file : RemoteSkillInstaller::localComputerUseSkillFiles())
        expected.insert(file.relativePath, file.data);
    ASSERT_TRUE(expected.value(u"SKILL.md"_s).startsWith("---\nname: computer-use\n"));
    EXPECT_FALSE(expected.value(u"agents/openai.yaml"_s).endsWith('\n'));
    // What the skill tells the agent and the user holds on this desktop: no other system's
    // settings, permissions or tools.
    for (const QByteArray &data : std::as_const(expected)) {
        for (const char *foreign :
            { "macOS", "System Settings", "Privacy & Security", "Screen Recording", "AppleScript", "open -g" })
            EXPECT_FALSE(data.contains(foreign)) << foreign;
    }
    EXPECT_TRUE(expected.value(u"SKILL.md"_s).contains("Allow computer use"));

    // Refreshing touches only a root that has the skill.
    writeFile(roots.codex + u"/computer-use/SKILL.md"_s, "old");
    RemoteSkillInstaller::refreshLocalComputerUseSkill(roots);
    EXPECT_EQ(filesBelow(roots.codex + u"/computer-use"_s), expected);
    EXPECT_FALSE(QFileInfo::exists(roots.claude));

    // Installing replaces the folder whole: extra files go.
    writeFile(roots.codex + u"/computer-use/extra.txt"_s, "extra");
    ASSERT_TRUE(RemoteSkillInstaller::installLocalComputerUseSkill(roots));
    EXPECT_EQ(filesBelow(roots.codex + u"/computer-use"_s), expected);
    EXPECT_EQ(filesBelow(roots.claude + u"/computer-use"_s), expected);
    EXPECT_EQ(entriesOf(roots.codex), QStringList{ u"computer-use"_s });
}

TEST(RemoteSkillInstaller, ContentsURL_EncodesPathPiecesAndRef)
{
    GitHubEndpoints endpoints;
    endpoints.api = u"https://api.example.invalid"_s;
    const auto url = RemoteSkillInstaller::contentsURL(endpoints, u"o/r"_s, u"/skills//my skill/"_s, u"v1"_s);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded),
        u"https://api.example.invalid/repos/o/r/contents/skills/my%20skill?ref=v1"_s);
}

TEST(RemoteSkillInstaller, RelativePath_StaysInsideTheSkillFolder)
{
    using RemoteSkillInstaller::relativePath;
    EXPECT_EQ(relativePath(u"skills/x"_s, u"skills/x/sub/file.py"_s, u"file.py"_s), u"sub/file.py"_s);
    EXPECT_EQ(relativePath(u"skills/x/"_s, u"skills/x/SKILL.md"_s, u"SKILL.md"_s), u"SKILL.md"_s);
    EXPECT_EQ(relativePath(u"skills/x"_s, u"skills/x"_s, u"x"_s), u"x"_s);
    for (const QString &entry :
        { u"skills/other/file"_s, u"skills/x/../y"_s, u"skills/x/./a"_s, u"skills/x//a"_s, u"skills/xy/a"_s })
        EXPECT_FALSE(relativePath(u"skills/x"_s, entry, u"a"_s)) << entry.toStdString();
}

TEST(RemoteSkillInstaller, GitBlobId_MatchesGit)
{
    // `printf 'hello\n' | git hash-object --stdin`
    EXPECT_EQ(RemoteSkillInstaller::gitBlobId("hello\n"), u"ce013625030ba8dba906f756967f9e9ca394464a"_s);
}
