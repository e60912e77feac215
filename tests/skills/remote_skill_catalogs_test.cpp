#include "fake_github.h"
#include "skills/remote_skill_catalogs.h"
#include "wait_until.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RemoteSkillCatalogs::FetchError;

namespace {

const QString curatedCommit(40, u'a');
const QString anthropicCommit(40, u'b');

// Both catalogs served by a fake GitHub.
class ServedCatalogs
{
public:
    ServedCatalogs()
    {
        m_github.addRepository(u"openai/skills"_s, curatedCommit,
            {
                { u"skills/.curated/README.md"_s, { "Not a skill folder" } },
                { u"skills/.curated/gh-fix-ci/SKILL.md"_s, { "# Fix CI" } },
                { u"skills/.curated/gh-fix-ci/agents/openai.yaml"_s,
                    { "interface:\n  display_name: \"GH Fixer\"\n  short_description: Fixes CI\n"
                      "  icon_small: small.png\n  icon_large: ./assets/icon.png\n" } },
                { u"skills/.curated/PDF/SKILL.md"_s, { "# PDF" } },
                { u"skills/.curated/web-icon/agents/openai.yaml"_s,
                    { "interface:\n  icon_small: \" https://cdn.example.invalid/i.png \"\n" } },
                { u"skills/.curated/installed-one/SKILL.md"_s, { "# Installed" } },
            });
        m_github.addRepository(u"anthropics/skills"_s, anthropicCommit,
            {
                { u"skills/pdf/SKILL.md"_s, { "---\nname: pdf\ndescription: Works with PDFs\n---\n# PDF" } },
                { u"skills/artifacts/SKILL.md"_s, { "# Artifacts\nBuilds artifacts." } },
                { u"skills/empty/SKILL.md"_s, { "" } },
            });
    }

    RemoteSkillCatalogs::FetchResult fetch(const QSet<QString> &installedSlugs)
    {
        std::optional<RemoteSkillCatalogs::FetchResult> result;
        QObject context;
        RemoteSkillCatalogs::fetchRecommendedSkills(m_network, m_github.endpoints(), installedSlugs, &context,
            [&result](RemoteSkillCatalogs::FetchResult answer) { result = std::move(answer); });
        EXPECT_TRUE(waitUntil([&result] { return result.has_value(); }));
        return result.value_or(std::unexpected(FetchError::TransportFailure));
    }

    QString raw(const QString &repository, const QString &commit, const QString &path) const
    {
        return m_github.endpoints().raw + u'/' + repository + u'/' + commit + u'/' + path;
    }

    FakeGitHub m_github;
    QNetworkAccessManager m_network;
};

QStringList ids(const QList<SkillLibraryItem> &items)
{
    QStringList result;
    for (const SkillLibraryItem &item : items)
        result.append(item.id);
    return result;
}

class RemoteCatalogs : public testing::Test, public ServedCatalogs
{
};

} // namespace

TEST_F(RemoteCatalogs, Fetch_BothCatalogsInCatalogOrder)
{
    const auto items = fetch({ u"installed-one"_s });
    ASSERT_TRUE(items) << RemoteSkillCatalogs::userMessage(items.error()).toStdString();
    // "Pdf" twice: the Anthropic one first. Files beside the folders and installed folders are not offered.
    EXPECT_EQ(ids(*items),
        (QStringList{ u"anthropic:artifacts"_s, u"anthropic:empty"_s, u"curated:gh-fix-ci"_s, u"anthropic:pdf"_s,
            u"curated:PDF"_s, u"curated:web-icon"_s }));

    const SkillLibraryItem &fixer = (*items)[2];
    EXPECT_EQ(fixer.displayName, u"GH Fixer"_s);
    EXPECT_EQ(fixer.summary, u"Fixes CI"_s);
    EXPECT_EQ(
        fixer.iconURL, QUrl(raw(u"openai/skills"_s, curatedCommit, u"skills/.curated/gh-fix-ci/assets/icon.png"_s)));
    EXPECT_EQ(fixer.sourceURL,
        QUrl(m_github.endpoints().web + u"/openai/skills/tree/"_s + curatedCommit + u"/skills/.curated/gh-fix-ci"_s));
    EXPECT_EQ(fixer.remoteRepository, u"openai/skills"_s);
    EXPECT_EQ(fixer.remotePath, u"skills/.curated/gh-fix-ci"_s);
    EXPECT_EQ(fixer.remoteRef, curatedCommit); // pinned to the listed commit
    EXPECT_EQ(fixer.source, SkillSource::Curated);
    EXPECT_EQ(fixer.markdownPath, std::nullopt);

    const SkillLibraryItem &curatedPdf = (*items)[4];
    EXPECT_EQ(curatedPdf.slug, u"pdf"_s);
    EXPECT_EQ(curatedPdf.displayName, u"Pdf"_s);
    EXPECT_EQ(curatedPdf.summary, u"Curated Codex skill"_s); // its openai.yaml answered 404
    EXPECT_EQ(curatedPdf.iconURL, std::nullopt);
    EXPECT_EQ((*items)[5].iconURL, QUrl(u"https://cdn.example.invalid/i.png"_s));

    EXPECT_EQ((*items)[0].summary, u"Builds artifacts."_s);
    EXPECT_EQ((*items)[1].summary, u"Anthropic skill"_s);
    EXPECT_EQ((*items)[3].summary, u"Works with PDFs"_s);
    EXPECT_EQ((*items)[3].iconURL, std::nullopt);

    EXPECT_EQ(m_github.lastHeaders().value("user-agent"), "Corvane");
    EXPECT_FALSE(m_github.lastHeaders().contains("authorization"));
    EXPECT_FALSE(m_github.requestedPaths().join(u' ').contains("installed-one"_L1));
}

TEST_F(RemoteCatalogs, EverythingInstalled_NoFolderRequests)
{
    const auto items
        = fetch({ u"gh-fix-ci"_s, u"pdf"_s, u"web-icon"_s, u"installed-one"_s, u"artifacts"_s, u"empty"_s });
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
    EXPECT_EQ(m_github.requestedPaths(),
        (QStringList{ u"/api/repos/openai/skills/commits/HEAD"_s,
            u"/api/repos/openai/skills/contents/skills/.curated?ref="_s + curatedCommit,
            u"/api/repos/anthropics/skills/commits/HEAD"_s,
            u"/api/repos/anthropics/skills/contents/skills?ref="_s + anthropicCommit }));
}

TEST_F(RemoteCatalogs, FailedSecondCatalog_FailsTheWholeFetch)
{
    const QString listing = u"/api/repos/anthropics/skills/contents/skills?ref="_s + anthropicCommit;
    const QList<std::tuple<QString, int, QByteArray, FetchError>> failures{
        { listing, 500, "[]", FetchError::BadServerResponse },
        { listing, 200, "{}", FetchError::Malformed },
        { listing, 200, R"([{"name": "x"}])", FetchError::Malformed },
        { u"/api/repos/anthropics/skills/commits/HEAD"_s, 200, "not a commit", FetchError::Malformed },
    };
    for (const auto &[path, status, body, expected] : failures) {
        ServedCatalogs fresh;
        fresh.m_github.answer(path, status, body);
        const auto items = fresh.fetch({});
        ASSERT_FALSE(items) << body.toStdString();
        EXPECT_EQ(items.error(), expected) << body.toStdString();
    }
}

TEST_F(RemoteCatalogs, UnreachableHost_TransportFailure)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    GitHubEndpoints endpoints;
    endpoints.api = u"http://127.0.0.1:%1"_s.arg(port);
    std::optional<RemoteSkillCatalogs::FetchResult> result;
    QObject context;
    RemoteSkillCatalogs::fetchRecommendedSkills(m_network, endpoints, {}, &context,
        [&result](RemoteSkillCatalogs::FetchResult answer) { result = std::move(answer); });
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), FetchError::TransportFailure);
}

TEST(RemoteSkillCatalogs, ResolveRemoteIconURL)
{
    const QString base = u"https://raw.example.invalid/o/r/c/skills/x/"_s;
    EXPECT_EQ(
        RemoteSkillCatalogs::resolveRemoteIconURL(u"./assets/icon.png"_s, base), QUrl(base + u"assets/icon.png"_s));
    EXPECT_EQ(RemoteSkillCatalogs::resolveRemoteIconURL(u"https://cdn.example.invalid/a.png"_s, base),
        QUrl(u"https://cdn.example.invalid/a.png"_s));
    EXPECT_EQ(RemoteSkillCatalogs::resolveRemoteIconURL(u" \n "_s, base), std::nullopt);
    EXPECT_EQ(RemoteSkillCatalogs::resolveRemoteIconURL(std::nullopt, base), std::nullopt);
}
