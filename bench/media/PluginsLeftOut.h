#pragma once

// GStreamer without one Debian package's plugins: a folder of links to every
// other plugin of the system's plugin folder, given to GStreamer (with a
// registry of its own) through the environment. Must be made before GStreamer
// starts; child processes inherit it.

#include <string>

#include "TempFolder.h"

namespace zorvel::bench {

class PluginsLeftOut {
public:
    explicit PluginsLeftOut(const std::string& package);
    PluginsLeftOut(const PluginsLeftOut&) = delete;
    PluginsLeftOut& operator=(const PluginsLeftOut&) = delete;

    // "without gstreamer1.0-plugins-bad (N of M plugin files left out)"
    const std::string& Description() const { return description_; }

private:
    testing::TempFolder folder_;
    std::string description_;
};

}  // namespace zorvel::bench
