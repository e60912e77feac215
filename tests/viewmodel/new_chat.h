#pragma once

#include "test_environment.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/window/app_view_model.h"

#include <QDir>
#include <QUuid>

// Opens a new chat in a folder of the test's home, made when missing, as the sidebar's "New chat"
// does; the new chat's id.
inline QUuid startNewChat(AppViewModel &vm, const QString &folder = QStringLiteral("project"))
{
    const QString project = TestEnvironment::scratchHome() + u'/' + folder;
    QDir().mkpath(project);
    vm.threadsFeature().startNewThread(project);
    return vm.conversationFeature().state().activeComposingContextID.get().value_or(QUuid());
}
