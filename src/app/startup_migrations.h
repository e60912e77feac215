#pragma once

#include <QLatin1StringView>

// What the desktop application carries over from its earlier name (Tarnwick) before anything reads
// its settings or its data folder. Both run on every start of the desktop role, never in a helper
// or bridge process, and never fail the start: an error leaves things as they were.
namespace StartupMigrations {

// Once per user: copies every setting of the earlier name ("qel"/"Tarnwick") that the current
// settings do not hold, then stores a marker (Preferences::legacyDefaultsMerged, set whether or not
// there were any) so that it never runs again. A key removed from the current settings later
// therefore stays removed.
void migrateLegacyUserDefaults();

// Moves the earlier data folder ($XDG_DATA_HOME/Tarnwick) to the current one in one rename when the
// earlier one exists and nothing stands at the current path yet; otherwise does nothing.
void migrateLegacyApplicationSupportFolder();

} // namespace StartupMigrations
