#pragma once

#include <QString>

// The key under which a run's timeline treats two log lines as the same line: lower-cased, every
// run of white space one blank, trimmed. Shared by the transcript reader and the run timeline view.
QString timelineDedupKey(QStringView text);
