#pragma once

#include <QString>

// Path text as the agents and the user write it.
namespace PathNames {

// "~" and "~/…" under the user's home folder, "~name/…" under that user's; anything else, and a
// user that does not exist, as given.
QString expandingTilde(const QString &path);

} // namespace PathNames
