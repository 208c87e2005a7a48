import QtQuick
import Orv

// The lazily built grid of poster cards of the movie and series lists: `columns` columns,
// `gridSpacing` between cells, cells 0.55 as wide as high, `gridPadding` all around.
GridView {
    id: grid

    property int columns: 3
    readonly property var metrics: Responsive.of(Window.width)
    readonly property real gap: metrics.gridSpacing

    clip: true
    keyNavigationEnabled: true
    currentIndex: -1
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: metrics.gridPadding
    rightMargin: metrics.gridPadding
    topMargin: metrics.gridPadding
    bottomMargin: metrics.gridPadding
    cellWidth: Math.max(1, (width - leftMargin - rightMargin + gap) / columns)
    cellHeight: (cellWidth - gap) / 0.55 + gap
    cacheBuffer: 0

    Keys.onPressed: function (event) {
        if (currentIndex < 0 && count > 0 && metrics.isTV
                && [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right].indexOf(event.key) >= 0) {
            currentIndex = 0
            event.accepted = true
        }
    }
}
