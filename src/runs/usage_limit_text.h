#pragma once

#include <QString>

// The words with which the agents' CLIs report that an account ran out of its usage allowance.
namespace UsageLimitText {

// Whether the text (any case) says that a usage limit was hit.
bool isUsageLimitMessage(const QString &text);

} // namespace UsageLimitText
