pragma Singleton
import QtQuick

// Runs a function once control returns to the event loop: Qt.callLater, which also folds
// repeated calls of the same function into one. Qt 6.4's qmllint takes Qt.callLater for a
// property that may not be a function; the one call here carries the note that silences it.
QtObject {
    function call(fn) {
        Qt.callLater(fn); // qmllint disable type
    }
}
