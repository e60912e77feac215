#include "skills/installed_skill_library.h"

#include "platform/background_job.h"
#include "skills/local_skill_catalog.h"
#include "skills/remote_skill_installer.h"

#include <QCoreApplication>
#include <QPointer>

InstalledSkillLibrary::InstalledSkillLibrary(SkillRoots roots, QObject *parent)
    : QObject(parent)
    , m_roots(std::move(roots))
{ }

InstalledSkillLibrary &InstalledSkillLibrary::shared()
{
    static InstalledSkillLibrary *library
        = new InstalledSkillLibrary(SkillRoots::inHome(), QCoreApplication::instance());
    return *library;
}

void InstalledSkillLibrary::reload(Refresh refresh, QObject *context, std::function<void()> done)
{
    const quint64 scan = ++m_startedScans;
    BackgroundJob::run(
        this,
        [roots = m_roots, refresh] {
            if (refresh == Refresh::ComputerUseSkillFirst)
                RemoteSkillInstaller::refreshLocalComputerUseSkill(roots);
            return LocalSkillCatalog::loadInstalledSkills(roots);
        },
        [this, scan, guard = QPointer<QObject>(context), hasContext = context != nullptr, done = std::move(done)](
            QList<SkillLibraryItem> skills) {
            if (scan > m_appliedScan) {
                m_appliedScan = scan;
                m_hasLoaded = true;
                if (skills != m_installedSkills) {
                    m_installedSkills = std::move(skills);
                    Q_EMIT installedSkillsChanged();
                }
            }
            if (done && (!hasContext || guard))
                done();
        });
}
