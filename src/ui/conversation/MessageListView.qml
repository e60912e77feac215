import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.Conversation

// The transcript of the conversation on show, drawn natively: the newest messages (72, more on
// request) in a column at most `maxContentWidth` wide, the history row above them while older
// messages are hidden, and room below them for the composer. It stays at its bottom while the user
// is there, so a streaming answer stays in view, and leaves a reader who scrolled up alone.
Item {
    id: root

    required property AppViewModel viewModel
    required property MessageListModel messages
    // The window's timeline services the bubbles draw runs with.
    required property TimelineHost timelineHost
    // A change is a thread switch.
    required property string conversationID
    required property bool isThreadLoading
    required property real bottomInsetHeight
    required property real maxContentWidth
    // Every change asks for the newest message.
    required property int scrollToBottomRequestID
    readonly property real columnWidth: Math.max(0, Math.min(maxContentWidth, width - 28))
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    signal latestMessageVisibilityReported(bool visible)
    signal pinnedToBottomReported(bool pinned)

    onConversationIDChanged: machine.conversationChanged()
    onScrollToBottomRequestIDChanged: machine.scrollToBottomRequested()
    Component.onCompleted: machine.appear()
    Component.onDestruction: machine.disappear()

    MessageWindowModel {
        id: window

        objectName: "messageWindow"
        messages: root.messages
        conversationID: root.conversationID
        onMessageCountChanged: (oldCount, newCount) => machine.messageCountChanged(oldCount, newCount)
        onScrollTokenChanged: machine.scrollTokenChanged()
    }

    MessageScrollMachine {
        id: machine

        objectName: "messageScrollMachine"
        isThreadLoading: root.isThreadLoading
        bottomInsetHeight: root.bottomInsetHeight
        autoLoadTriggerRow: window.autoLoadTriggerRow
        onScrollToBottom: animated => list.scrollToEnd(animated)
        onPinnedToBottomChanged: pinned => root.pinnedToBottomReported(pinned)
        onLatestMessageVisibilityChanged: visible => root.latestMessageVisibilityReported(visible)
        onLoadOlderRequested: list.loadOlder()
        onStateChanged: list.holdBottom()
    }

    ListView {
        id: list

        // Older messages come in above the first one shown, which then goes to the top edge.
        function loadOlder() {
            const anchorID = window.messageIDAt(0);
            if (!window.expandHistory())
                return;
            const row = root.messages.rowOfMessage(anchorID) - (window.totalCount - window.visibleCount);
            if (row >= 0)
                positionViewAtIndex(row, ListView.Beginning);
            window.finishExpanding();
            machine.updateGeometryOf(list);
        }

        function scrollToEnd(animated) {
            scrollAnimation.stop();
            if (!animated || root.height <= 0) {
                positionAtEnd();
                return;
            }
            scrollAnimation.to = Math.max(originY, originY + contentHeight - height);
            scrollAnimation.start();
        }

        function holdBottom() {
            // Not before the list is complete: positioning makes rows from components not ready yet.
            if (!isComplete || !machine.holdsBottom || scrollAnimation.running || moving)
                return;
            // The view moved since it was last put at the end (the scroll bar, a key, a wheel step
            // between reports): the reader's new place decides, before the report comes.
            if (!machine.isStabilizing && Math.abs(contentY - heldContentY) > 0.5) {
                machine.updateGeometryOf(list);
                if (!machine.holdsBottom)
                    return;
            }
            positionAtEnd();
        }

        // Puts the view at its end and remembers where that left it.
        function positionAtEnd() {
            isPositioning = true;
            positionViewAtEnd();
            isPositioning = false;
            heldContentY = contentY;
        }

        property bool isComplete: false
        // Where holding the bottom last left the view.
        property real heldContentY: NaN
        property bool isPositioning: false

        objectName: "messageList"
        anchors.fill: parent
        model: window
        spacing: 18
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Messages")
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        onContentHeightChanged: {
            holdBottom();
            reportTimer.restart();
        }
        onHeightChanged: {
            holdBottom();
            reportTimer.restart();
        }
        onContentYChanged: {
            // The reader moved a held list: the machine hears it now, before a scroll it scheduled
            // can run and pull them back.
            if (machine.holdsBottom && !machine.isStabilizing && !isPositioning && !scrollAnimation.running
                && Math.abs(contentY - heldContentY) > 0.5)
                machine.updateGeometryOf(list);
            reportTimer.restart();
        }
        onMovementEnded: holdBottom()
        Component.onCompleted: {
            isComplete = true;
            holdBottom();
        }

        // Reports the geometry once the list has settled from a round of changes.
        Timer {
            id: reportTimer

            interval: 0
            onTriggered: machine.updateGeometryOf(list)
        }

        NumberAnimation {
            id: scrollAnimation

            target: list
            property: "contentY"
            duration: root.reduceMotion ? 180 : 450
            easing.type: root.reduceMotion ? Easing.OutQuad : Easing.OutCubic
            onFinished: list.holdBottom()
        }

        // Qt 6.4 cannot make a bound component as a ListView's header, footer or delegate, so these
        // are unbound and reach the view's ids by name.
        // qmllint disable unqualified
        header: Column {
            width: list.width

            // The window's toolbar and the diff toggle below it float over the first 84 px.
            Item {
                width: 1
                height: 92
            }
            TranscriptHistoryLoadRow {
                objectName: "transcriptHistoryLoadRow"
                visible: window.hiddenCount > 0
                x: (list.width - root.columnWidth) / 2
                width: root.columnWidth
                title: window.loadEarlierTitle
                subtitle: window.showingLatestTitle
                isLoading: window.isExpanding
                onLoadMore: list.loadOlder()
            }
            Item {
                visible: window.hiddenCount > 0
                width: 1
                height: list.spacing
            }
        }

        footer: Item {
            objectName: "bottomScrollAnchor"
            width: list.width
            height: machine.bottomSpacerHeight

            Behavior on height {
                enabled: !machine.isStabilizing
                NumberAnimation {
                    duration: root.reduceMotion ? 180 : 450
                    easing.type: root.reduceMotion ? Easing.OutQuad : Easing.OutCubic
                }
            }
        }

        // One bubble per message, on the window's timeline services; a permission answered on its
        // card goes to the window's requests.
        delegate: Item {
            id: row

            required property string messageId
            required property int revision
            // Read again whenever the row changes (its revision rises).
            readonly property chatMessage message: (row.revision, window.messageValue(row.messageId))

            width: list.width
            height: bubble.implicitHeight

            MessageBubble {
                id: bubble

                x: (row.width - root.columnWidth) / 2
                width: root.columnWidth
                message: row.message
                host: root.timelineHost
                skipEntryAnimation: machine.isStabilizing
                onPermissionAnswered: (requestId, decision) =>
                    root.viewModel.requests.answerPermissionRequestWithID(requestId, decision)
            }
        }
        // qmllint enable unqualified
    }
}
