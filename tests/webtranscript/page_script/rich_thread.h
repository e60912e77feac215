#pragma once

#include "viewmodel/transcript/web_transcript_input.h"

#include <QDateTime>
#include <QString>

// A long conversation of the agents' shape for the page's tests and pictures: markdown answers with
// lists, code and tables; two finished runs with a markdown answer (each a reasoning pill above it,
// the first also a changes pill); an image attachment; a visualisation; a long message; and,
// optionally, a run still working, whose timeline shows its commands, an edit with its diff and a
// spawned subagent's chip (with its thinking orb and live timer). Deterministic.
namespace RichThread {

inline const QString firstRunID = QStringLiteral("RUN-1");
inline const QString secondRunID = QStringLiteral("RUN-2");
inline const QString liveRunID = QStringLiteral("RUN-LIVE");
inline const QString subagentThreadID = QStringLiteral("SUB-THREAD-1");
inline const QString longMessageID = QStringLiteral("U-long");

// `imagePath` is attached to one user message when not empty. The live run starts at
// `liveRunStartedAt` when given.
WebTranscriptContent content(const QString &imagePath, bool withLiveRun, const QDateTime &liveRunStartedAt = {});

} // namespace RichThread
