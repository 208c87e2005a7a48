import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The indeterminate progress circle, centred in the space it is given.
Item {
    implicitWidth: 64
    implicitHeight: 64

    ProgressCircle {
        anchors.centerIn: parent
        size: 36
        color: AppTheme.dark.secondary
    }
}
