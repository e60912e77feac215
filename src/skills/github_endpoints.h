#pragma once

#include <QLatin1StringView>
#include <QString>

class QUrl;

// The three GitHub hosts the skills library talks to, each a base address without a trailing
// slash. Each can be replaced by a stored setting (the tests point them at a loopback server).
struct GitHubEndpoints {
    QString api = QStringLiteral("https://api.github.com");
    QString raw = QStringLiteral("https://raw.githubusercontent.com");
    QString web = QStringLiteral("https://github.com");

    bool operator==(const GitHubEndpoints &) const = default;

    // The public hosts, each replaced by its stored setting when that is a non-empty text
    // (Preferences::skillsGitHubAPIAddress, skillsGitHubRawAddress, skillsGitHubWebAddress).
    static GitHubEndpoints fromSettings();

    // Whether a skill's file may be downloaded from this address: the API or raw-content host over
    // https on its standard port, or exactly the scheme, host and port of the configured API or
    // raw-content base (a base replaced in the settings, such as a loopback server, is trusted as
    // configured). No user information, no other host, no other scheme.
    bool servesSkillFiles(const QUrl &url) const;
};
