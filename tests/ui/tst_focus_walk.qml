import QtQuick
import QtTest
import Orv

// The one walk-and-reveal of the login, Settings and search pages.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: pageComponent
        Flickable {
            id: flick
            property alias items: column.children
            width: 400
            height: 300
            topMargin: 50 // a bar over the top
            contentHeight: column.height
            Column {
                id: column
                Repeater {
                    model: 8
                    Rectangle {
                        required property int index
                        objectName: "item" + index
                        width: 400
                        height: 100
                        activeFocusOnTab: true
                        visible: index !== 2
                        enabled: index !== 3
                    }
                }
            }
        }
    }

    TestCase {
        name: "FocusWalk"
        when: windowShown

        function test_walkPassesOverHiddenAndDisabledAndStopsAtTheEnds() {
            const page = createTemporaryObject(pageComponent, root);
            const order = FocusWalk.usable([page.items[0], null, page.items[1], page.items[2], page.items[3], page.items[4]]);
            compare(order.map(i => i.objectName), ["item0", "item1", "item4"]);
            compare(FocusWalk.focusedIndex(order), -1);
            compare(FocusWalk.neighbour(order, 1), null, "none focused: nowhere to go");
            FocusWalk.focus(page, order[1], 0, 0);
            compare(FocusWalk.focusedIndex(order), 1);
            compare(FocusWalk.neighbour(order, 1), order[2]);
            compare(FocusWalk.neighbour(order, -1), order[0]);
            compare(FocusWalk.neighbour(order, 2), null, "past the end");
            compare(FocusWalk.focusedIndex([page.items[4]], function (item) {
                        return item === page.items[4];
                    }), 0, "a row holding the focus inside");
        }

        // Items below come up just far enough with their margin and the inset; items above come
        // down below the top bar; the content's ends are never passed.
        function test_revealScrollsTheLeast() {
            const page = createTemporaryObject(pageComponent, root);
            // The column leaves the hidden item out: the last one ends at 700.
            const last = page.items[7];
            const lastBottom = last.mapToItem(page.contentItem, 0, last.height).y;
            FocusWalk.reveal(page, last, 10, 20);
            compare(page.contentY, Math.min(lastBottom + 30 - 300, page.contentHeight - 300));
            const first = page.items[0];
            FocusWalk.reveal(page, first, 10, 0);
            compare(page.contentY, -50, "the top, under the bar (not past the content's start)");
            const middle = page.items[4];
            const y = middle.mapToItem(page.contentItem, 0, 0).y;
            FocusWalk.reveal(page, middle, 10, 0);
            compare(page.contentY, y + 100 + 10 - 300);
            const before = page.contentY;
            FocusWalk.reveal(page, middle, 10, 0);
            compare(page.contentY, before, "already in view: no move");
        }
    }
}
