import QtQuick
import QtQuick.Layouts

// A dashboard card: its content in a column 10 apart, 18 of padding, on the glass panel. A screen
// reader finds it as a group named `accessibleName` (its heading's title).
Item {
    id: root

    default property alias content: column.data
    property string accessibleName
    property real minimumContentHeight: 246
    property real spacing: 10

    implicitWidth: column.implicitWidth + 36
    implicitHeight: Math.max(root.minimumContentHeight, column.implicitHeight) + 36
    Accessible.role: Accessible.Grouping
    Accessible.name: root.accessibleName

    UsagePanelBackground {
        anchors.fill: parent
        cornerRadius: 28
    }
    ColumnLayout {
        id: column

        x: 18
        y: 18
        width: root.width - 36
        spacing: root.spacing
    }
}
