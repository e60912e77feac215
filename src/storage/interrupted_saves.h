#pragma once

#include <QString>

#include <chrono>

// Our JSON stores are saved by writing a temporary "<name>.XXXXXX" beside the file and renaming it
// over the file. A process killed in between leaves that temporary behind, and nothing else ever
// removes it.
namespace InterruptedSaves {

// Removes the temporaries of saves to "*.json" files in the folder (not below it) that are older
// than minimumAge, so that a save another process is making right now is left alone. Returns how
// many were removed.
int sweepFolder(const QString &folder, std::chrono::seconds minimumAge);

// sweepFolder for the data folder and the agent-run store; for the application's start.
int sweepStores(std::chrono::seconds minimumAge = std::chrono::seconds(60));

} // namespace InterruptedSaves
