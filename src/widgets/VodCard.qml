import QtQuick
import Orv.Core

// A movie's poster card (a favourite of kind vod, remembered with its container extension).
PosterCard {
    property var streamId: 0
    kind: 1
    favoriteId: streamId
}
