import QtQuick
import Qt5Compat.GraphicalEffects

// A Gaussian blur (same sigma on both axes) of what `source` draws behind this item, clipped
// to a rounded rectangle of `radius`. `source` must not contain this item.
Item {
    id: root

    property Item source: null
    property real sigma: 12
    property real radius: 0

    function _track() {
        if (!source || !root.visible || root.width <= 0 || root.height <= 0)
            return;
        const p = root.mapToItem(source, 0, 0);
        const r = Qt.rect(Math.round(p.x), Math.round(p.y), Math.ceil(root.width), Math.ceil(root.height));
        if (r.x !== capture.sourceRect.x || r.y !== capture.sourceRect.y || r.width !== capture.sourceRect.width || r.height !== capture.sourceRect.height)
            capture.sourceRect = r;
    }

    onWidthChanged: _track()
    onHeightChanged: _track()
    onSourceChanged: _track()
    onVisibleChanged: _track()
    Component.onCompleted: _track()

    // The item moves when a list scrolls or a bar slides; follow it once per frame.
    Connections {
        target: root.Window.window
        function onAfterAnimating() {
            root._track();
        }
    }

    ShaderEffectSource {
        id: capture
        anchors.fill: parent
        sourceItem: root.source
        live: true
        hideSource: false
        visible: false
    }

    GaussianBlur {
        id: blur
        anchors.fill: parent
        source: capture
        deviation: root.sigma
        radius: Math.ceil(root.sigma * 2)
        samples: Math.ceil(root.sigma * 2) + 1
        visible: false
        cached: false
    }

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: root.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: blur
        maskSource: mask
        visible: root.source !== null
    }
}
