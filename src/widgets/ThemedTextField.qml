import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The theme's text input: filled, outlined (radius 12, 1 wide, blue and 2 wide when focused),
// a grey label that floats above the text, and a leading icon. The label is also the name a
// screen reader announces; the focused field shows the shared focus ring around its outline.
TextField {
    id: field

    property string label
    property string leadingIcon

    color: "white"
    font.pixelSize: 16
    // The label is also the placeholder text, which the control hands to screen readers as the
    // field's description: a password field is never given a name, so that is what names it. The
    // floating label below draws it; the control's own placeholder stays invisible.
    placeholderText: label
    placeholderTextColor: "transparent"
    selectByMouse: true
    selectionColor: AppTheme.dark.secondary
    selectedTextColor: "white"
    leftPadding: leadingIcon.length > 0 ? 48 : 16
    rightPadding: 16
    topPadding: 24
    bottomPadding: 8
    implicitHeight: 56

    Accessible.role: Accessible.EditableText
    Accessible.name: label
    Accessible.passwordEdit: echoMode === TextInput.Password || echoMode === TextInput.PasswordEchoOnEdit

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

    FocusRing {
        shown: field.activeFocus
        radius: AppTheme.dark.inputRadius
    }
}
