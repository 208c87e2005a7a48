import QtQuick
import Orv.Core

// The categories of one catalogue as a scrolling grid of gradient tiles, built as they scroll into
// view. `categories` is a list model with categoryId and categoryName; `tap` hands the chosen
// category ({categoryId, categoryName}) to the owning screen.
GridView {
    id: grid

    property var categories: null
    signal tap(var category)

    readonly property var metrics: Responsive.of(Window.width)
    readonly property int columns: metrics.categoryGridColumns
    readonly property real gap: metrics.gridSpacing

    objectName: "categoryGrid"
    model: categories
    clip: true
    focus: true
    // Arrows step by the grid rule; a key that leaves the grid (Left from the first column, Up
    // from the first row) goes on to the page around it: the rail, the guide button.
    keyNavigationEnabled: false
    Keys.onPressed: function (event) {
        const next = Responsive.gridStep(currentIndex, count, columns, event.key);
        if (next >= 0) {
            currentIndex = next;
            event.accepted = true;
        }
    }
    // A model that fills after a reset leaves no current item; the first one takes the focus.
    onCountChanged: if (currentIndex < 0 && count > 0)
        currentIndex = 0
    leftMargin: metrics.gridPadding
    // The view fits as many columns as whole cells fit between its margins; each cell carries
    // one gap after its card, so the right margin gives that last gap back.
    rightMargin: metrics.gridPadding - gap
    topMargin: 16
    bottomMargin: 100 - gap
    // A hair under the exact share, so that rounding never leaves a column out.
    cellWidth: Math.max(1, (width - leftMargin - rightMargin) / columns - 0.001)
    cellHeight: (cellWidth - gap) / metrics.categoryAspectRatio + gap
    highlightFollowsCurrentItem: false
    // The view has no highlight to follow the current tile, so it scrolls to it itself: a tile
    // focused by a key is always in view, clear of the floating bottom bar the bottom margin
    // leaves room for.
    onCurrentIndexChanged: {
        if (!currentItem)
            return;
        const top = currentItem.y, bottom = currentItem.y + currentItem.height;
        if (bottom > contentY + height - bottomMargin)
            contentY = bottom - height + bottomMargin;
        else if (top < contentY)
            contentY = Math.max(originY - topMargin, top - topMargin);
    }
    boundsBehavior: Flickable.StopAtBounds

    // A focus scope, so that the card inside keeps the focus the grid gives its current cell.
    delegate: FocusScope {
        id: cell
        focus: cell.GridView.isCurrentItem
        required property int index
        required property string categoryId
        required property string categoryName
        width: grid.cellWidth
        height: grid.cellHeight

        FuturisticCard {
            objectName: "categoryTile" + cell.index
            width: grid.cellWidth - grid.gap
            height: grid.cellHeight - grid.gap
            focus: true
            title: cell.categoryName
            icon: DisplayRules.iconFor(cell.categoryName)
            colors: [DisplayRules.gradientStart(cell.index), DisplayRules.gradientEnd(cell.index)]
            onTap: grid.tap({
                    "categoryId": cell.categoryId,
                    "categoryName": cell.categoryName
                })
        }
    }
}
