/*
 * Index arithmetic only: -1 answers a move off the grid and bad input alike.
 */
#include "config/grid_keys.h"

int gridKeyStep(int index, int count, int columns, GridKey key) {
    if (count <= 0 || columns <= 0 || index < 0 || index >= count)
        return -1;
    switch (key) {
    case GridKey::left:
        return index % columns == 0 ? -1 : index - 1;
    case GridKey::right:
        return index + 1 < count ? index + 1 : -1;
    case GridKey::up:
        return index >= columns ? index - columns : -1;
    case GridKey::down:
        // With 7 tiles in 3 columns, down from 4 gives -1: the last row holds only tile 6.
        return index + columns < count ? index + columns : -1;
    }
    return -1;
}
