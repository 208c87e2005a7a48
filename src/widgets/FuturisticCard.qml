import QtQuick
import Qt5Compat.GraphicalEffects
import Orv.Core

// One category tile: a dark diagonal gradient, a large faint icon cut off at the bottom right, an
// icon badge at the top and the name at the bottom. Focused, it glows blue under the focus ring.
TVFocusable {
    id: card

    property string title
    property string icon: "live_tv"
    // [start, end] as "#AARRGGBB"
    property var colors: ["#FF1E3A5F", "#FF0F1D30"]
    signal tap

    readonly property var metrics: Responsive.of(Window.width)
    // The bundled icon font has no "eighteen_mp"; "explicit" is the nearest glyph it has.
    readonly property string glyph: icon === "eighteen_mp" ? "explicit" : icon
    readonly property real radius: metrics.containerBorderRadius

    onSelect: card.tap()
    ringRadius: radius
    Accessible.name: title

    // Shadow: the pair's start colour, soft and a little below; a blue glow when focused.
    RectangularGlow {
        x: 0
        y: card.focused ? 0 : 4
        width: card.width
        height: card.height
        glowRadius: 12 / 2
        spread: card.focused ? 0.1 : 0
        cornerRadius: card.radius + glowRadius
        color: card.focused ? "#323B82F6" : Qt.rgba(Qt.color(card.colors[0]).r, Qt.color(card.colors[0]).g, Qt.color(card.colors[0]).b, 40 / 255)
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: card.radius
        visible: false
    }
    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop {
                position: 0
                color: card.colors[0]
            }
            GradientStop {
                position: 1
                color: card.colors[1]
            }
        }
    }

    Item {
        anchors.fill: parent
        clip: true

        MaterialIcon {
            name: card.glyph
            size: card.metrics.categoryBgIconSize
            color: "#0CFFFFFF"
            anchors.right: parent.right
            anchors.rightMargin: -8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -8
        }
    }

    // Top highlight line.
    Rectangle {
        x: 20
        y: 0
        width: Math.max(0, parent.width - 40)
        height: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 0.5
                color: "#28FFFFFF"
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }

    Item {
        anchors.fill: parent
        anchors.margins: card.metrics.categoryCardPadding

        Rectangle {
            id: badge
            width: card.metrics.categoryIconCircleSize
            height: width
            radius: width / 2
            color: "#0FFFFFFF"
            border.width: 0.5
            border.color: "#19FFFFFF"

            MaterialIcon {
                anchors.centerIn: parent
                name: card.glyph
                size: card.metrics.categoryIconSize
                color: "white"
                opacity: 0.7
            }
        }

        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: card.metrics.categoryTitleSize * 1.2
            text: card.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: card.metrics.categoryTitleSize
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
            lineHeight: 1.2
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            // A long name shrinks as a whole until it fits; it is never cut or wrapped.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 4
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 0.5
        border.color: "#12FFFFFF"
    }
}
