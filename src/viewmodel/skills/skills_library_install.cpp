// The skills library's installs: the computer-use skill written at once, a remote skill downloaded,
// confirmed by the user, then written; the lists reload after each success.
#include "platform/background_job.h"
#include "skills/installed_skill_library.h"
#include "viewmodel/skills/skills_library_platform.h"
#include "viewmodel/skills/skills_library_view_model.h"
#include "viewmodel/skills/skills_logging.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// A folder under the home folder as "~/...".
QString homeRelative(const QString &path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home + u'/') ? u"~"_s + path.sliced(home.size()) : path;
}

} // namespace

void SkillsLibraryViewModel::installSkill(const QString &itemID)
{
    const SkillLibraryItem *found = findItem(itemID);
    if (!found)
        return;
    const SkillLibraryItem item = *found;
    if (isComputerUseSlug(item.slug))
        return installComputerUseSkill(item);
    if (!item.remoteRepository || !item.remotePath) {
        if (item.sourceURL)
            m_platform.openURL(*item.sourceURL);
        return;
    }
    installRemoteSkill(item);
}

void SkillsLibraryViewModel::installComputerUseSkill(const SkillLibraryItem &item)
{
    if (m_installingSkillIDs.contains(item.id))
        return;
    // The skill teaches the agents tools that only a running computer-use runtime serves: without
    // one nothing is written into their folders.
    switch (m_platform.computerUseRuntime()) {
    case SkillsLibraryPlatform::ComputerUseRuntime::Ready:
        break;
    case SkillsLibraryPlatform::ComputerUseRuntime::NeedsPython:
        return setInstallStatusMessage(
            u"%1 was not installed: it needs Python 3. Install Python 3, relaunch Corvane, and retry."_s.arg(
                item.displayName));
    case SkillsLibraryPlatform::ComputerUseRuntime::TurnedOff:
        return setInstallStatusMessage(u"%1 was not installed: computer use is turned off. Turn on \u201cAllow "
                                       "computer use\u201d in Settings, then retry."_s.arg(item.displayName));
    case SkillsLibraryPlatform::ComputerUseRuntime::Unavailable:
        return setInstallStatusMessage(
            u"%1 was not installed: Corvane could not prepare its computer-use runtime "
            "in ~/.corvane/computer-use. Check that the folder can be written, then retry."_s.arg(item.displayName));
    }
    setInstalling(item.id, true);
    setInstallStatusMessage({});
    BackgroundJob::run(
        &m_jobs, [roots = m_library.roots()] { return RemoteSkillInstaller::installLocalComputerUseSkill(roots); },
        [this, item](std::expected<void, RemoteSkillInstaller::Error> installed) {
            if (!installed)
                return finishInstall(item.id, installed.error().message(), false);
            const bool opened = m_platform.openComputerUsePrivacySettings();
            m_platform.showComputerUsePermissionOnboarding();
            const QString message = opened
                ? u"Installed %1, prepared Corvane local runtime, and opened the desktop's accessibility "
                  "settings. Turn on the accessibility bus there, then retry."_s.arg(item.displayName)
                : u"Installed %1 and prepared Corvane local runtime. Turn on the accessibility bus in the "
                  "Computer Use panel before first use; screenshots need an X display."_s.arg(item.displayName);
            finishInstall(item.id, message, true);
        });
}

void SkillsLibraryViewModel::installRemoteSkill(const SkillLibraryItem &item)
{
    if (m_installingSkillIDs.contains(item.id))
        return;
    setInstalling(item.id, true);
    setInstallStatusMessage({});
    RemoteSkillInstaller::download(m_network, m_endpoints, m_library.roots(), *item.remoteRepository, *item.remotePath,
        item.slug, item.remoteRef.value_or(u"main"_s), &m_jobs,
        [this, item](std::expected<RemoteSkillInstaller::PreparedSkill, RemoteSkillInstaller::Error> prepared) {
            if (!prepared) {
                qCWarning(lcSkillsLibrary) << "not installed:" << item.id << prepared.error().message();
                return finishInstall(item.id, prepared.error().message(), false);
            }
            m_pendingInstalls.append({ item, std::move(*prepared) });
            if (m_pendingInstalls.size() == 1)
                Q_EMIT pendingInstallChanged();
        });
}

void SkillsLibraryViewModel::confirmPendingInstall()
{
    if (m_pendingInstalls.isEmpty())
        return;
    const PendingInstall pending = m_pendingInstalls.takeFirst();
    Q_EMIT pendingInstallChanged();
    BackgroundJob::run(
        &m_jobs,
        [skill = pending.skill, roots = m_library.roots()] { return RemoteSkillInstaller::write(skill, roots); },
        [this, item = pending.item](std::expected<QStringList, RemoteSkillInstaller::Error> written) {
            if (!written) {
                qCWarning(lcSkillsLibrary) << "not installed:" << item.id << written.error().message();
                return finishInstall(item.id, written.error().message(), false);
            }
            finishInstall(
                item.id, u"Installed %1 in ~/.codex/skills and ~/.claude/skills."_s.arg(item.displayName), true);
        });
}

void SkillsLibraryViewModel::cancelPendingInstall()
{
    if (m_pendingInstalls.isEmpty())
        return;
    const PendingInstall pending = m_pendingInstalls.takeFirst();
    Q_EMIT pendingInstallChanged();
    setInstalling(pending.item.id, false);
}

void SkillsLibraryViewModel::finishInstall(const QString &itemID, const QString &message, bool reload)
{
    setInstallStatusMessage(message);
    if (!reload)
        return setInstalling(itemID, false);
    // The card keeps its progress indicator until the lists show the installed skill.
    loadSkills([this, itemID] { setInstalling(itemID, false); });
}

void SkillsLibraryViewModel::showComputerUsePermissions()
{
    m_platform.openComputerUsePrivacySettings();
    m_platform.showComputerUsePermissionOnboarding();
}

QString SkillsLibraryViewModel::pendingInstallTitle() const
{
    return m_pendingInstalls.isEmpty() ? QString() : u"Install %1?"_s.arg(m_pendingInstalls.first().item.displayName);
}

QString SkillsLibraryViewModel::pendingInstallDetail() const
{
    if (m_pendingInstalls.isEmpty())
        return {};
    const PendingInstall &pending = m_pendingInstalls.first();
    QStringList destinations;
    for (const QString &root : m_library.roots().writeOrder())
        destinations.append(homeRelative(root + u'/' + pending.skill.slug));
    return u"From %1 (%2 at %3). Codex and Claude will be able to run what it holds. It will be written to %4 "
           "and %5."_s.arg(displayLabel(pending.item.source), pending.skill.repository, pending.skill.ref.left(12),
               destinations.value(0), destinations.value(1));
}

QStringList SkillsLibraryViewModel::pendingInstallFiles() const
{
    if (m_pendingInstalls.isEmpty())
        return {};
    QStringList files;
    for (const RemoteSkillInstaller::DownloadedSkillFile &file : m_pendingInstalls.first().skill.files)
        files.append(u"%1 (%2)"_s.arg(file.relativePath, QLocale::c().formattedDataSize(file.data.size())));
    return files;
}
