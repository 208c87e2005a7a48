import QtQuick
import Orv.Core

// A series' cover card (a favourite of kind series).
PosterCard {
    property var seriesId: 0
    kind: 2
    favoriteId: seriesId
}
