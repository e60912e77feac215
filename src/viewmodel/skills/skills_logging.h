#pragma once

#include "model/logging_category.h"

// "[SkillsLibrary] ..." lines of the skills library screen; CORVANE_SKILLS_DEBUG adds debug lines.
CORVANE_DECLARE_LOGGING_CATEGORY(lcSkillsLibrary)
