import QtQuick
import Orv.Core

// The lazily built grid of poster cards of the movie and series lists: `columns` columns,
// `gridSpacing` between cells, cells 0.55 as wide as high, `gridPadding` all around.
GridView {
    id: grid

    property int columns: 3
    readonly property var metrics: Responsive.of(Window.width)
    readonly property real gap: metrics.gridSpacing

    clip: true
    keyNavigationEnabled: true
    // A model that fills after a reset leaves no current item; the first one takes the focus.
    onCountChanged: if (currentIndex < 0 && count > 0)
        currentIndex = 0
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: metrics.gridPadding
    // The view fits as many columns as whole cells fit between its margins; each cell carries
    // one gap after its card, so the right margin gives that last gap back.
    rightMargin: metrics.gridPadding - gap
    topMargin: metrics.gridPadding
    bottomMargin: metrics.gridPadding - gap
    // A hair under the exact share, so that rounding never leaves a column out.
    cellWidth: Math.max(1, (width - leftMargin - rightMargin) / columns - 0.001)
    cellHeight: (cellWidth - gap) / 0.55 + gap
    cacheBuffer: 0
}
