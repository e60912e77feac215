#pragma once

#include "model/rgba_color.h"

#include <QList>

#include <optional>

// The fifteen colours of subagent threads, all opaque, built once on first use.
const QList<RgbaColor> &subagentColorPalette();

// The palette entry for a stored colour index: the index taken modulo 15 (a non-negative
// remainder), index 0 when unset.
RgbaColor subagentColor(std::optional<qint64> colorIndex);
