import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The audio and subtitle sheet of the player. Give it the entries to show (`choices`, each
// {section, label, marked, ...}, as they were when it opens) and the one the focus starts on;
// it says which one was chosen. Up/Down move, Select picks (the sheet closes first), the back keys
// close the sheet only; nothing reaches what lies underneath.
Popup {
    id: picker
    objectName: "trackPicker"
    property var choices: []
    property int initialIndex: 0
    signal chosen(var choice)
    modal: true
    focus: true
    x: 0
    width: parent ? parent.width : 0
    y: (parent ? parent.height : 0) - implicitHeight
    padding: 0
    background: Rectangle {
        color: "#F0101520"
        radius: 16
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: parent.color
        }
    }
    // The entries in the order they are shown.
    function entries() {
        const found = [];
        for (let i = 0; i < sheetColumn.children.length; ++i) {
            const child = sheetColumn.children[i];
            if (child.isPickerEntry === true)
                found.push(child.entryItem);
        }
        return found;
    }
    function moveFocus(from, step) {
        const all = entries();
        const next = all[Math.max(0, Math.min(all.length - 1, all.indexOf(from) + step))];
        if (next)
            next.forceActiveFocus();
    }
    // Keeps the focused entry inside the scrolled list.
    function reveal(entry) {
        const top = entry.mapToItem(sheetColumn, 0, 0).y;
        if (top < sheetFlick.contentY)
            sheetFlick.contentY = top;
        else if (top + entry.height > sheetFlick.contentY + sheetFlick.height)
            sheetFlick.contentY = top + entry.height - sheetFlick.height;
    }
    onOpened: {
        const all = entries();
        (all[initialIndex] || all[0] || sheetFlick).forceActiveFocus();
    }
    // A film with many tracks gives a long list: the sheet stops short of the top and scrolls.
    contentItem: Flickable {
        id: sheetFlick
        implicitHeight: Math.min(sheetColumn.implicitHeight, (picker.parent ? picker.parent.height : 0) - 48)
        contentHeight: sheetColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: sheetColumn
            width: picker.width
            Item {
                width: 1
                height: 10
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.24)
            }
            Item {
                width: 1
                height: 6
            }
            Repeater {
                model: picker.choices
                delegate: PickerEntry {
                    required property var modelData
                    required property int index
                    // A heading above the first entry of each section.
                    heading: index === 0 || picker.choices[index - 1].section !== modelData.section ? (modelData.section === "audio" ? "Audio" : "Subtitles") : ""
                    section: modelData.section
                    label: modelData.label
                    marked: modelData.marked
                    onChosen: picker.chosen(modelData)
                }
            }
            Item {
                width: 1
                height: 8
            }
        }
    }

    // One entry: a radio mark and its label, below its section's heading when it is the first.
    component PickerEntry: Column {
        id: entryBox
        readonly property bool isPickerEntry: true
        property string heading
        property alias section: entry.section
        property alias label: entry.label
        property alias marked: entry.marked
        readonly property Item entryItem: entry
        signal chosen
        width: picker.width
        Text {
            visible: entryBox.heading !== ""
            padding: 12
            text: entryBox.heading
            color: "white"
            font.pixelSize: 16
            font.weight: 600
        }
        Rectangle {
            visible: entryBox.heading !== ""
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.1)
        }
        ItemDelegate {
            id: entry
            property string section
            property string label
            property bool marked
            objectName: "trackEntry"
            width: picker.width
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.RadioButton
            Accessible.name: label
            Accessible.checkable: true
            Accessible.checked: marked
            onClicked: {
                picker.close();
                entryBox.chosen();
            }
            onActiveFocusChanged: if (activeFocus)
                picker.reveal(entryBox)
            Keys.onPressed: event => {
                if (FocusStyle.isActivateKey(event.key)) {
                    if (!event.isAutoRepeat)
                        entry.clicked();
                } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                    picker.moveFocus(entry, event.key === Qt.Key_Up ? -1 : 1);
                } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_Backspace) {
                    picker.close();
                }
                event.accepted = true;
            }
            FocusRing {
                shown: entry.activeFocus
                radius: 0
                outset: -2
            }
            contentItem: Row {
                spacing: 16
                Text {
                    text: entry.marked ? "radio_button_checked" : "radio_button_off"
                    color: entry.marked ? "#2196F3" : "#9E9E9E"
                    font.family: "Material Icons"
                    font.pixelSize: 20
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.label
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                }
            }
            background: Rectangle {
                color: entry.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
        }
    }
}
