#pragma once

#include "model/skill_library_item.h"
#include "skills/skill_roots.h"

#include <QList>
#include <QObject>

#include <functional>

// The skills installed for both agents, as the last scan found them: what the composer's skill
// picker offers and what the skills library lists. One per process (shared()), so an install seen
// in one window reaches every window's composer.
//
// GUI thread only. Scans run on a worker: the skill folders belong to the agents, and a file there
// must not hold up the window.
class InstalledSkillLibrary : public QObject
{
    Q_OBJECT
public:
    explicit InstalledSkillLibrary(SkillRoots roots, QObject *parent = nullptr);

    // The process's library over the user's home folder, made on first use.
    static InstalledSkillLibrary &shared();

    const SkillRoots &roots() const { return m_roots; }
    // In the local catalog's order; empty until the first scan has finished.
    const QList<SkillLibraryItem> &installedSkills() const { return m_installedSkills; }
    bool hasLoaded() const { return m_hasLoaded; }

    enum class Refresh { ScanOnly, ComputerUseSkillFirst };
    // Scans both roots again (after rewriting the computer-use skill's files where that skill is
    // installed, when asked), replaces the list, then calls `done` unless `context` is gone. When
    // scans overlap, the one started last decides the list.
    void reload(Refresh refresh = Refresh::ScanOnly, QObject *context = nullptr, std::function<void()> done = {});

Q_SIGNALS:
    // The list differs from what it was before a scan.
    void installedSkillsChanged();

private:
    const SkillRoots m_roots;
    QList<SkillLibraryItem> m_installedSkills;
    bool m_hasLoaded = false;
    quint64 m_startedScans = 0;
    quint64 m_appliedScan = 0;
};
