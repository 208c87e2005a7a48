import QtQuick
import QtQuick.Controls.Basic
import Orv

// The theme's text input: filled, outlined (radius 12, 1 wide, blue and 2 wide when focused),
// a grey label that floats above the text, and a leading icon.
TextField {
    id: field

    property string label
    property string leadingIcon

    color: "white"
    font.pixelSize: 16
    placeholderTextColor: AppTheme.dark.inputHint
    selectByMouse: true
    selectionColor: AppTheme.dark.secondary
    selectedTextColor: "white"
    leftPadding: leadingIcon.length > 0 ? 48 : 16
    rightPadding: 16
    topPadding: 24
    bottomPadding: 8
    implicitHeight: 56

    readonly property bool _floating: activeFocus || text.length > 0 || preeditText.length > 0

    background: Rectangle {
        radius: AppTheme.dark.inputRadius
        color: AppTheme.dark.inputFill
        border.color: field.activeFocus ? AppTheme.dark.inputFocusedBorder : AppTheme.dark.inputBorder
        border.width: field.activeFocus ? 2 : 1

        MaterialIcon {
            visible: field.leadingIcon.length > 0
            name: field.leadingIcon
            size: 22
            color: field.activeFocus ? AppTheme.dark.focus : AppTheme.dark.inputLabel
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            text: field.label
            textFormat: Text.PlainText
            color: field.activeFocus ? AppTheme.dark.focus : AppTheme.dark.inputLabel
            x: field.leftPadding
            y: field._floating ? 6 : (parent.height - height) / 2
            font.pixelSize: field._floating ? 12 : 16
            Behavior on y  {
                NumberAnimation {
                    duration: 120
                }
            }
            Behavior on font.pixelSize  {
                NumberAnimation {
                    duration: 120
                }
            }
        }
    }
}
