import QtQuick
import Orv.Core

// A page body in the first of its four states that applies: loading, error, empty, content. A list
// that is held stays on screen while it loads again or after a later load failed; the spinner and
// the error show only while nothing is held, and Retry asks again. The content items go inside.
FocusScope {
    id: root

    property bool loading
    property bool failed
    property int count
    property string error
    property string emptyText
    signal retry
    default property alias content: contentArea.data

    readonly property string state_: loading && count === 0 ? "loading" : failed && count === 0 ? "error" : count === 0 ? "empty" : "content"

    LoadingIndicator {
        anchors.fill: parent
        visible: root.state_ === "loading"
    }
    ErrorBanner {
        anchors.fill: parent
        visible: root.state_ === "error"
        focus: visible
        message: root.error
        onRetry: root.retry()
    }
    Text {
        anchors.centerIn: parent
        visible: root.state_ === "empty"
        text: root.emptyText
        textFormat: Text.PlainText
        color: "#9E9E9E"
        font.pixelSize: 14
    }
    FocusScope {
        id: contentArea
        anchors.fill: parent
        visible: root.state_ === "content"
        focus: visible
    }
}
