#pragma once

// The programs of this build that tests start, found in the build folder at run time.
#include "build_tree.h"

#include <QString>

inline QString orvCliProgram() {
    return QString::fromStdString(orv::demo::inBuildTree("tools/cli/orv-cli"));
}

inline QString storeWriterProgram() {
    return QString::fromStdString(orv::demo::inBuildTree("tests/orv_store_writer"));
}
