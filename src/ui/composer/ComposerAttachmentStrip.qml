pragma ComponentBehavior: Bound

import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Composer
import Corvane.Ui.RichContent

// The composer's attached files, one chip each in the order they were added, scrolling sideways.
ListView {
    id: root

    required property ComposerAttachmentModel attachments
    signal removeRequested(string attachmentID)

    objectName: "composerAttachmentStrip"
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 2
    rightMargin: 2
    implicitHeight: 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: attachments
    delegate: AttachmentChipView {
        required property string attachmentId
        required property bool isImage

        objectName: "composerAttachmentChip:" + attachmentId
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        hasThumbnail: isImage
        isRemovable: true
        onRemoveRequested: root.removeRequested(attachmentId)
    }
}
