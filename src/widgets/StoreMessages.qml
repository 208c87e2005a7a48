import QtQuick
import Orv.Core

// Short messages about what the store could not do: a favourite that was not saved (its heart is
// back to the stored state), a damaged store that was replaced by a fresh one.
Item {
    SnackBar {
        id: snack
        objectName: "storeMessage"
    }

    function _showNotice() {
        if (StoreStatus.notice.length > 0) {
            snack.duration = 10000;
            snack.show(StoreStatus.notice);
        }
    }

    Connections {
        target: FavoritesProvider
        function onSaveFailed(message) {
            snack.duration = 4000;
            snack.show(message);
        }
    }
    Connections {
        target: StoreStatus
        function onNoticeChanged() {
            _showNotice();
        }
    }
    Component.onCompleted: _showNotice()
}
