#pragma once

#include <filesystem>
#include <string>

namespace orv::demo {

// The build folder that holds the running program: the nearest folder above it with a
// CMakeCache.txt. Test and benchmark programs find their build's other programs and caches there
// at run time, so that no path of the checkout is compiled into them and a clone in another folder
// reuses what the compiler cache holds. Empty when the program does not run from a build folder.
std::filesystem::path buildTree();

// A path inside the build folder (relative to it).
std::string inBuildTree(const std::string& relative);

// A path inside the source folder the build was configured from (as its CMakeCache.txt names it).
std::string inSourceTree(const std::string& relative);

// The streams' cache shared by every program of one build (the panel locks it while making it).
inline std::string demoMediaCache() {
    return inBuildTree("demo-media");
}

} // namespace orv::demo
