import QtQuick
import QtQuick.Layouts
import Orv.Core

// The portals to sign in to, as radio rows under "Select Portal". Each row is a focus stop of its
// own (the page walks them with `rowAt`); Select or a click on a row says `picked`.
ColumnLayout {
    id: selector

    // The portals' names as shown, in order.
    property var labels: []
    property int chosen: 0

    signal picked(int index)

    readonly property int count: rows.count
    function rowAt(index) {
        return rows.itemAt(index);
    }

    spacing: 8
    Text {
        text: "Select Portal"
        color: "#BDBDBD"
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    GlassContainer {
        Layout.fillWidth: true
        borderRadius: 12
        Column {
            id: portalList
            width: parent ? parent.width : 0
            Repeater {
                id: rows
                model: selector.labels
                delegate: Item {
                    id: portalRow
                    required property int index
                    required property string modelData
                    readonly property bool chosen: index === selector.chosen
                    objectName: "portalRow" + index
                    width: portalList.width
                    implicitHeight: 48
                    height: 48
                    activeFocusOnTab: true
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    Accessible.onPressAction: selector.picked(index)
                    Keys.onPressed: function (event) {
                        if (!FocusStyle.isActivateKey(event.key))
                            return;
                        event.accepted = true;
                        selector.picked(portalRow.index);
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: portalRow.chosen ? "#1A3B82F6" : "transparent"
                        radius: 12
                    }
                    Rectangle {
                        visible: portalRow.index > 0
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: 0.5
                        color: "#1AFFFFFF"
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: portalRow.chosen ? "radio_button_checked" : "radio_button_unchecked"
                            size: 20
                            color: portalRow.chosen ? "#3B82F6" : "#9E9E9E"
                        }
                        Text {
                            objectName: "portalName"
                            anchors.verticalCenter: parent.verticalCenter
                            text: portalRow.modelData
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: selector.picked(portalRow.index)
                    }
                    FocusRing {
                        shown: portalRow.activeFocus
                        outset: 0
                    }
                }
            }
        }
    }
}
