#pragma once

#include "agents/claude/claude_cli_location.h"
#include "viewmodel/services/services.h"

#include <functional>
#include <memory>

// The real ports, one by one, for wirings that mix them with their own (tests).
namespace ProductionPorts {

// The installed `claude`, searched for and run with the context's home folder and environment.
std::shared_ptr<ClaudeCLIPort> claudeCLI(std::function<ClaudeCLIService::LocationContext()> context);
// The installed `codex`, searched for and run with the context's home folder and environment.
std::shared_ptr<CodexCLIPort> codexCLI(std::function<ClaudeCLIService::LocationContext()> context);
std::shared_ptr<CredentialPort> keychainCredentials();
std::shared_ptr<PermissionBridgePort> permissionBridge();
// thread-metadata.json in the data folder, written by its serial background writer.
std::shared_ptr<ThreadMetadataFilePort> threadMetadataFile();
// The agents' transcripts under the user's home (and CLAUDE_CONFIG_DIR, CODEX_HOME).
std::shared_ptr<TranscriptStoragePort> transcriptStorage();
// The installed `claude` and `codex` asked for thread titles, found with the context's home folder
// and environment.
std::shared_ptr<ThreadTitlePort> threadTitles(std::function<ClaudeCLIService::LocationContext()> context);

} // namespace ProductionPorts
