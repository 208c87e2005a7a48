import QtQuick
import Orv.Core

// A light card without blur: translucent fill, thin outline, radius 12. Shows a press
// highlight and emits `tap` when tapped or clicked, unless `interactive` is off. Its single
// child takes the inner width and sizes the card's height.
Item {
    id: root

    default property alias child: holder.data
    property bool interactive: true
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property real margin: 0
    property real leftMargin: margin
    property real rightMargin: margin
    property real topMargin: margin
    property real bottomMargin: margin

    signal tap

    // A focus target when it is tappable: Select, Enter and Return tap it; the ring goes round the
    // card's frame. The owner sets `focus` (a list's current row) and `Accessible.name`.
    activeFocusOnTab: interactive
    Accessible.role: Accessible.Button
    Accessible.focusable: interactive
    Accessible.focused: activeFocus
    Accessible.onPressAction: if (interactive)
        root.tap()
    Keys.onPressed: function (event) {
        if (!interactive || (!FocusStyle.isActivateKey(event.key)))
            return;
        event.accepted = true;
        if (!event.isAutoRepeat)
            root.tap();
    }

    readonly property Item _content: holder.children.length > 0 ? holder.children[0] : null

    implicitWidth: (_content ? _content.implicitWidth : 0) + leftPadding + rightPadding + leftMargin + rightMargin
    implicitHeight: (_content ? _content.implicitHeight : 0) + topPadding + bottomPadding + topMargin + bottomMargin

    on_ContentChanged: if (_content)
        _content.width = Qt.binding(function () {
                return holder.width;
            })

    Item {
        id: frame
        anchors.fill: parent
        anchors.leftMargin: root.leftMargin
        anchors.rightMargin: root.rightMargin
        anchors.topMargin: root.topMargin
        anchors.bottomMargin: root.bottomMargin

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "#12FFFFFF"
            border.color: "#20FFFFFF"
            border.width: 0.5
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "white"
            opacity: tapArea.pressed ? 0.08 : (tapArea.containsMouse ? 0.04 : 0)
            Behavior on opacity  {
                NumberAnimation {
                    duration: 120
                }
            }
        }
        // Under the content, so buttons inside the card keep their own clicks.
        MouseArea {
            id: tapArea
            anchors.fill: parent
            enabled: root.interactive && root.enabled
            hoverEnabled: enabled
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tap()
        }
        Item {
            id: holder
            anchors.fill: parent
            anchors.leftMargin: root.leftPadding
            anchors.rightMargin: root.rightPadding
            anchors.topMargin: root.topPadding
            anchors.bottomMargin: root.bottomPadding
        }
        FocusRing {
            shown: root.activeFocus && root.interactive
            outset: 2
        }
    }
}
