#pragma once

#include <set>
#include <string>
#include <vector>

namespace zorvel {

// The platform plugins Qt 6.4 would find, read before the toolkit starts:
// the folder QT_QPA_PLATFORM_PLUGIN_PATH or -platformpluginpath names, then
// "platforms" under each library path (QT_PLUGIN_PATH's folders, the plugin
// folder of qt.conf beside the program or else Qt's own, the program's
// folder). A plugin counts by the keys its metadata gives, in lower case.
class PlatformPlugins {
public:
    PlatformPlugins(int argc, char** argv);

    bool Installed(const std::string& name) const { return keys_.count(name) != 0; }
    const std::vector<std::string>& Folders() const { return folders_; }

private:
    void Read(const std::string& folder);

    std::vector<std::string> folders_;
    std::set<std::string> keys_;
};

}  // namespace zorvel
