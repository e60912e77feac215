#pragma once

#include "model/agent_run_record.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The centred status line above an agent run's answer on the transcript page: "Working for 0m 12s"
// while the run is live (the page keeps it ticking from data-started-at), "Worked for 3m 4s" once it
// has ended, after the provider icon, model label and reasoning label when the run records them; a
// finished run whose length nobody recorded (one read back from history) reads "Worked".
// Pure apart from the current time it is given; any thread.
namespace WorkedSeparatorHtml {

// `now` is the current time, which only a live run reads.
QString workedSeparatorHTML(const AgentRunRecord &record, bool isLive, const QDateTime &now);

// " <span class="worked-reasoning[ worked-reasoning-<tint>]">label</span>", or empty without a label.
QString workedReasoningLabelHTML(const AgentRunRecord &record);

// How long the run worked: since its start while live, else its recorded duration, else its start to
// its end; nothing for a finished run that records neither.
std::optional<double> workedSeconds(const AgentRunRecord &record, bool isLive, const QDateTime &now);

// "Working for <duration>" while live, "Worked for <duration>" after, "Worked" without a duration.
QString workedLabelText(bool isLive, std::optional<double> seconds);

// "<minutes>m <seconds>s" of the whole seconds; "0m 0s" for a duration that is negative, not a number,
// infinite or beyond any real run (over a billion seconds).
QString workedDurationText(double seconds);

} // namespace WorkedSeparatorHtml
