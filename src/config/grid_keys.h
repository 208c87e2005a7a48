#pragma once

// Arrow keys in a grid of `columns` columns laid out row by row: the index an arrow moves to, or
// -1 when the key leaves the grid for what surrounds it. Left from the first column leaves it (to
// the navigation rail) instead of stepping back onto the last tile of the row above; every other
// step is the one Qt's GridView takes.
enum class GridKey { left, right, up, down };

int gridKeyStep(int index, int count, int columns, GridKey key);
