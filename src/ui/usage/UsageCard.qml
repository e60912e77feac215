import QtQuick
import QtQuick.Layouts

// A dashboard card: its content in a column 10 apart, 18 of padding, on the glass panel.
Item {
    id: root

    default property alias content: column.data
    property real minimumContentHeight: 246
    property real spacing: 10

    implicitWidth: column.implicitWidth + 36
    implicitHeight: Math.max(root.minimumContentHeight, column.implicitHeight) + 36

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
