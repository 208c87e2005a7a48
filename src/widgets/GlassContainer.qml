import QtQuick

// A frosted panel: what lies behind is blurred (sigma 12), then a translucent fill with a thin
// outline, all clipped to `borderRadius`. Its single child takes the inner width and sizes the
// panel's height.
Item {
    id: root

    default property alias child: holder.data
    property real borderRadius: 0
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property real margin: 0
    property real leftMargin: margin
    property real rightMargin: margin
    property real topMargin: margin
    property real bottomMargin: margin

    readonly property Item _content: holder.children.length > 0 ? holder.children[0] : null

    implicitWidth: (_content ? _content.implicitWidth : 0) + leftPadding + rightPadding + leftMargin + rightMargin
    implicitHeight: (_content ? _content.implicitHeight : 0) + topPadding + bottomPadding + topMargin + bottomMargin

    on_ContentChanged: if (_content)
        _content.width = Qt.binding(function () {
                return holder.width;
            })

    GlassSurface {
        id: surface
        owner: root
        layer: "backdrop"
    }
    Component.onCompleted: Later.call(surface.resolve)
    onParentChanged: Later.call(surface.resolve)

    Item {
        id: frame
        anchors.fill: parent
        anchors.leftMargin: root.leftMargin
        anchors.rightMargin: root.rightMargin
        anchors.topMargin: root.topMargin
        anchors.bottomMargin: root.bottomMargin

        BackdropBlur {
            anchors.fill: parent
            source: surface.source
            sigma: 12
            radius: root.borderRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: root.borderRadius
            color: "#1AFFFFFF"
            border.color: "#33FFFFFF"
            border.width: 0.5
        }
        Item {
            id: holder
            anchors.fill: parent
            anchors.leftMargin: root.leftPadding
            anchors.rightMargin: root.rightPadding
            anchors.topMargin: root.topPadding
            anchors.bottomMargin: root.bottomPadding
        }
    }
}
