#include "skills/github_endpoints.h"

#include "platform/preferences.h"

#include <QUrl>

using namespace Qt::StringLiterals;

GitHubEndpoints GitHubEndpoints::fromSettings()
{
    GitHubEndpoints endpoints;
    for (const auto &[preference, base] : { std::pair{ Preferences::skillsGitHubAPIAddress, &endpoints.api },
             std::pair{ Preferences::skillsGitHubRawAddress, &endpoints.raw },
             std::pair{ Preferences::skillsGitHubWebAddress, &endpoints.web } }) {
        QString stored = Preferences::instance().value(preference).trimmed();
        while (stored.endsWith(u'/'))
            stored.chop(1);
        if (!stored.isEmpty())
            *base = stored;
    }
    return endpoints;
}

bool GitHubEndpoints::servesSkillFiles(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    for (const QString &base : { api, raw }) {
        const QUrl origin(base);
        if (!origin.isValid() || origin.host().isEmpty() || url.host() != origin.host())
            continue;
        const bool standardHttps = url.scheme() == "https"_L1 && url.port(443) == 443;
        const bool asConfigured = url.scheme() == origin.scheme() && url.port(-1) == origin.port(-1);
        if (standardHttps || asConfigured)
            return true;
    }
    return false;
}
