import QtQuick

// A thin fixed progress bar: white track at 10 %, blue part from the left.
Rectangle {
    property real progress: 0

    height: 3
    radius: 1.5
    color: "#1AFFFFFF"

    Rectangle {
        width: parent.width * Math.max(0, Math.min(1, parent.progress))
        height: parent.height
        radius: parent.radius
        color: "#3B82F6"
    }
}
