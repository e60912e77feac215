#pragma once

// The timeline's state and values as the run views name them (src/viewmodel/timeline/): the window's
// host, a run card's timeline with its rows and their inline diffs, and the records the views take.

#include "viewmodel/timeline/agent_run_timeline.h"
#include "viewmodel/timeline/inline_diff_model.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_row_model.h"
#include "viewmodel/timeline/timeline_values.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct TimelineHostForeign {
    Q_GADGET
    QML_FOREIGN(TimelineHost)
    QML_NAMED_ELEMENT(TimelineHost)
    QML_UNCREATABLE("Provided by the window")
};

struct AgentRunTimelineForeign {
    Q_GADGET
    QML_FOREIGN(AgentRunTimeline)
    QML_NAMED_ELEMENT(AgentRunTimeline)
    QML_UNCREATABLE("Made by the item of its run's card")
};

struct TimelineRowModelForeign {
    Q_GADGET
    QML_FOREIGN(TimelineRowModel)
    QML_NAMED_ELEMENT(TimelineRowModel)
    QML_UNCREATABLE("Provided by AgentRunTimeline")
};

struct InlineDiffModelForeign {
    Q_GADGET
    QML_FOREIGN(InlineDiffModel)
    QML_NAMED_ELEMENT(InlineDiffModel)
    QML_UNCREATABLE("Provided by a timeline row")
};

struct ChatMessageValueForeign {
    Q_GADGET
    QML_FOREIGN(ChatMessageValue)
    QML_VALUE_TYPE(chatMessage)
};

struct AgentRunValueForeign {
    Q_GADGET
    QML_FOREIGN(AgentRunValue)
    QML_VALUE_TYPE(agentRunRecord)
};

struct TaskNotificationValueForeign {
    Q_GADGET
    QML_FOREIGN(TaskNotificationValue)
    QML_VALUE_TYPE(taskNotificationInfo)
};

struct PermissionRequestValueForeign {
    Q_GADGET
    QML_FOREIGN(PermissionRequestValue)
    QML_VALUE_TYPE(permissionRequest)
};
