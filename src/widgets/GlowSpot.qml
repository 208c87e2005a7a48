import QtQuick
import Qt5Compat.GraphicalEffects

// A circle of `diameter` filled with a radial gradient from `color` at the centre to fully
// transparent at the rim.
Item {
    id: spot

    property real diameter: 100
    property color color: "transparent"

    width: diameter
    height: diameter

    RadialGradient {
        anchors.fill: parent
        // Position 0.5 lies on the item's edge with the default radii.
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: spot.color
            }
            GradientStop {
                position: 0.5
                color: Qt.rgba(spot.color.r, spot.color.g, spot.color.b, 0)
            }
        }
    }
}
