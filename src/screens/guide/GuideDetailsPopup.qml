import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The programme card: details of a programme that cannot be played or replayed. Opaque, so the
// grid does not show through behind the text.
Popup {
    id: details
    objectName: "guideDetails"

    required property GuideCursor cursor
    property real textScale: 1
    property string channelName
    property var programme: ({})

    function show(channel, p) {
        channelName = channel;
        programme = p;
        open();
    }

    anchors.centerIn: parent
    width: Math.min(parent.width - 32, 560 * textScale)
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: "#101520"
        radius: 16
        border.color: "#20FFFFFF"
    }
    contentItem: Column {
        spacing: 8
        Keys.onPressed: function (event) {
            if (FocusStyle.isActivateKey(event.key) || event.key === Qt.Key_Back) {
                details.close();
                event.accepted = true;
            }
        }
        focus: true
        Text {
            width: parent.width
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.pixelSize: 12 * details.textScale
            text: details.channelName + " · " + details.cursor.dayText(details.programme.start || 0) + " " + details.cursor.timeRange(details.programme.start || 0, details.programme.stop || 0)
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 18 * details.textScale
            font.weight: Font.DemiBold
            text: details.programme.title || ""
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 12
            elide: Text.ElideRight
            color: "#BDBDBD"
            font.pixelSize: 13 * details.textScale
            text: details.programme.description || ""
        }
    }
}
