import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The theme's raised button: filled, white content, padding 24 x 14, radius 12, text 16/600.
// Return, Enter and the remote's Select press it as Space does (not on key repeats); the focused
// button shows the shared focus ring.
Button {
    id: control

    property string iconName: ""
    property color fill: AppTheme.dark.buttonBackground
    property bool busy: false

    leftPadding: AppTheme.dark.buttonHorizontalPadding
    rightPadding: AppTheme.dark.buttonHorizontalPadding
    topPadding: AppTheme.dark.buttonVerticalPadding
    bottomPadding: AppTheme.dark.buttonVerticalPadding
    font.pixelSize: AppTheme.dark.buttonTextSize
    font.weight: Font.DemiBold

    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onPressed: function (event) {
        if (!FocusStyle.isActivateKey(event.key))
            return;
        event.accepted = true;
        if (!event.isAutoRepeat && control.enabled)
            control.clicked();
    }

    contentItem: Item {
        implicitWidth: control.busy ? 20 : contentRow.implicitWidth
        implicitHeight: Math.max(20, contentRow.implicitHeight)

        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            MaterialIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                size: 20
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        ProgressCircle {
            anchors.centerIn: parent
            visible: control.busy
            size: 20
            lineWidth: 2
            color: "white"
        }
    }

    background: Rectangle {
        implicitHeight: 48
        radius: AppTheme.dark.buttonRadius
        color: control.fill
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: control.down ? 0.16 : (control.hovered ? 0.06 : 0)
        }
    }

    FocusRing {
        shown: control.activeFocus
        radius: AppTheme.dark.buttonRadius
    }
}
