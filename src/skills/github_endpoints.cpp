#include "skills/github_endpoints.h"

#include "platform/user_defaults.h"

GitHubEndpoints GitHubEndpoints::fromSettings()
{
    GitHubEndpoints endpoints;
    for (const auto &[key, base] : { std::pair{ apiKey, &endpoints.api }, std::pair{ rawKey, &endpoints.raw },
             std::pair{ webKey, &endpoints.web } }) {
        QString stored = UserDefaults::value(key).value_or(QVariant()).toString().trimmed();
        while (stored.endsWith(u'/'))
            stored.chop(1);
        if (!stored.isEmpty())
            *base = stored;
    }
    return endpoints;
}
