import QtQml

// One entry of a navigation bar: an icon (by its Material name) and a label.
QtObject {
    property string icon
    property string label
}
