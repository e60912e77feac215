#pragma once

#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/claude_effort.h"

#include <QString>

#include <optional>

// What a message bubble shows, as a few counts, lengths, flags and short keys (never the full text):
// the list redraws a bubble only when this changes. A streaming answer changes its text length, a
// run its status, activity, counts, summary length or plan, a permission card its resolved flag;
// either display setting changes every bubble. Cheap to build: a length is the text's size, which
// QString keeps. Pure; any thread.
struct BubbleRenderSignature {
    QString id;
    ChatMessage::Role role = ChatMessage::Role::Assistant;
    qsizetype textLength = 0; // 0 for a plain user message
    qsizetype attachmentCount = 0;
    qsizetype selectedSkillCount = 0;
    std::optional<ClaudeEffort> reasoningEffort;
    std::optional<QString> modelLabel;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
    QString displayKindKey; // "plain", "tool:<name>:<L>", "perm:<id|nil>:<resolved>:<L>", "run:...", ...
    bool showImagesEnabled = true;
    bool markdownEnabled = true;

    bool operator==(const BubbleRenderSignature &) const = default;

    static BubbleRenderSignature of(const ChatMessage &message, bool showImagesEnabled, bool markdownEnabled);
    static QString keyOfDisplayKind(const ChatMessage::DisplayKind &kind);
};
