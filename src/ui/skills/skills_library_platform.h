#pragma once

#include "viewmodel/skills/skills_library_platform.h"

// The skills library's platform on this desktop: pages and folders open with the desktop's default
// handler, the computer-use runtime is the bridge's, and the permissions' onboarding is the
// computer-use permission window. One for the process.
namespace SkillsLibraryDesktop {

SkillsLibraryPlatform &platform();

} // namespace SkillsLibraryDesktop
