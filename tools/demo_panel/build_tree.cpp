/*
 * Finds the running program's build folder by walking up from its own executable, then joins
 * relative paths to that folder or to the source folder recorded in the CMake cache.
 */
#include "build_tree.h"

#include <fstream>
#include <system_error>

namespace orv::demo {

std::filesystem::path buildTree() {
    std::error_code error;
    auto dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {};
    for (; !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "CMakeCache.txt", error))
            return dir;
        // The root is its own parent, so without this stop the climb would not end.
        if (dir == dir.root_path())
            break;
    }
    return {};
}

std::string inBuildTree(const std::string& relative) {
    return (buildTree() / relative).string();
}

std::string inSourceTree(const std::string& relative) {
    static const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::ifstream cache(buildTree() / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key))
            return (std::filesystem::path(line.substr(key.size())) / relative).string();
    return {};
}

} // namespace orv::demo
