import QtQuick
import Corvane.Ui.RichContent

// One of the views' symbols ("xmark", "chevron.down", ...), drawn in `color`.
TintedSvgIcon {
    required property string name

    implicitWidth: 14
    implicitHeight: 14
    source: "qrc:/Corvane/Ui/RichContent/symbols/" + name + ".svg"
    Accessible.ignored: true
}
