pragma ComponentBehavior: Bound
import QtQuick

// The pictures sent with a message, side by side as thumbnails decoded in the background.
Flow {
    id: root

    required property list<url> urls
    required property real maxWidth

    width: Math.min(root.maxWidth, implicitWidth)
    spacing: 8
    layoutDirection: Qt.RightToLeft

    Repeater {
        model: root.urls

        Image {
            required property url modelData

            width: 140
            height: 140
            source: modelData
            sourceSize.width: 280
            sourceSize.height: 280
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Attached image")
        }
    }
}
