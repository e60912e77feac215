#pragma once

#include <QString>
#include <QStringList>

// Status lines of the session list that depend on where the sessions were looked for.
namespace SessionListText {

// "No sessions found in ~/.claude/projects or ~/.codex/sessions", naming the folders the listing
// actually searched (CLAUDE_CONFIG_DIR and CODEX_HOME move them), the home folder written "~".
QString noSessionsFound();
QString noSessionsFound(const QStringList &searchedFolders, const QString &homeFolder);

// Why no thread is listed although `count` (1 or more) threads exist: all are older than the
// visibility age of `days` days, and where that is changed.
QString threadsHiddenByAge(int count, int days);

} // namespace SessionListText
