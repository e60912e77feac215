#include "viewmodel/chats/chat_rename.h"

#include "model/display_text.h"

namespace ChatRename {

std::optional<ClaudeThreadSummary> threadWithID(const QList<ClaudeThreadFolder> &folders, const QString &threadID)
{
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == threadID)
                return thread;
        }
    }
    return std::nullopt;
}

QString initialTitle(const ClaudeThreadSummary &thread)
{
    return DisplayText::capitalizingFirstLetter(thread.title);
}

} // namespace ChatRename
