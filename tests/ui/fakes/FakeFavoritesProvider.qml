pragma Singleton
import QtQuick

QtObject {
    signal changed
    property var favorites: []
}
