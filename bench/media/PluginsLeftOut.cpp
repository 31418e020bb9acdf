#include "PluginsLeftOut.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

namespace zorvel::bench {
namespace {

namespace fs = std::filesystem;

// The files a package installed, as dpkg lists them.
std::set<fs::path> FilesOf(const std::string& package) {
    const std::string command = "dpkg-query -L " + package + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen(command.c_str(), "r"), pclose);
    std::set<fs::path> files;
    char line[4096];
    while (list && std::fgets(line, sizeof(line), list.get()) != nullptr) {
        std::string name(line);
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        files.insert(fs::path(name));
    }
    return files;
}

}  // namespace

PluginsLeftOut::PluginsLeftOut(const std::string& package) : folder_("zorvel-plugins") {
    const std::set<fs::path> leftOut = FilesOf(package);
    if (leftOut.empty()) {
        throw std::runtime_error(package + " is not installed");
    }
    const fs::path& folder = folder_.Path();
    int kept = 0;
    int skipped = 0;
    for (const fs::directory_entry& plugin : fs::directory_iterator(ZORVEL_GST_PLUGIN_DIR)) {
        if (plugin.path().extension() != ".so") {
            continue;
        }
        if (leftOut.count(plugin.path()) != 0) {
            ++skipped;
            continue;
        }
        fs::create_symlink(plugin.path(), folder / plugin.path().filename());
        ++kept;
    }
    setenv("GST_PLUGIN_SYSTEM_PATH_1_0", folder.c_str(), 1);
    setenv("GST_REGISTRY_1_0", (folder / "registry.bin").c_str(), 1);
    description_ = "without " + package + " (" + std::to_string(skipped) + " of " +
                   std::to_string(skipped + kept) + " plugin files left out)";
}

}  // namespace zorvel::bench
