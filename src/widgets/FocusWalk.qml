pragma Singleton
import QtQuick

// How a page walks the focus through its fields with Up and Down and keeps the focused one in
// view (login, Settings, search): the page lists its focusable items in drawing order; hidden and
// disabled ones are passed over.
QtObject {
    // The items of `order` that can take the focus now, in order.
    function usable(order) {
        return order.filter(function (item) {
                return item && item.visible && item.enabled;
            });
    }
    // Where the focus is in `order`: the item with the active focus, or one for which
    // `holds(item)` says it holds it (a row whose inner button has it); -1 when none.
    function focusedIndex(order, holds) {
        for (let i = 0; i < order.length; ++i)
            if (order[i].activeFocus || (holds && holds(order[i])))
                return i;
        return -1;
    }
    // The item `delta` places after the focused one; null past either end or when none of them
    // has the focus.
    function neighbour(order, delta, holds) {
        const at = focusedIndex(order, holds);
        if (at < 0)
            return null;
        const next = at + delta;
        return next >= 0 && next < order.length ? order[next] : null;
    }
    // Gives `item` the focus and scrolls `flick` to show it.
    function focus(flick, item, margin, bottomInset) {
        if (!item)
            return;
        item.forceActiveFocus(Qt.TabFocusReason);
        reveal(flick, item, margin, bottomInset);
    }
    // Scrolls `flick` (a Flickable or a list) the least that shows `item` whole, with `margin`
    // above and below it and `bottomInset` more below (room for a bar floating over the page),
    // never past the content's ends. The flickable's top margin (a bar over its top) counts as
    // hidden.
    function reveal(flick, item, margin, bottomInset) {
        if (!flick || !item)
            return;
        const y = item.mapToItem(flick.contentItem, 0, 0).y;
        const top = y - margin;
        const bottom = y + item.height + margin + (bottomInset || 0);
        const lowest = flick.originY - flick.topMargin;
        // A list's content height is an estimate: the item itself is always content.
        const highest = Math.max(lowest, flick.originY + flick.contentHeight + flick.bottomMargin - flick.height, y + item.height - flick.height);
        if (top < flick.contentY + flick.topMargin)
            flick.contentY = Math.max(lowest, top - flick.topMargin);
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(highest, bottom - flick.height);
    }
}
