#pragma once

#include <ostream>

namespace zorvel {

// The media device's own mode; a file played to its end counts as Stopped.
enum class MediaMode { NotOpen, Stopped, Playing, Paused };

inline const char* MediaModeName(MediaMode mode) {
    switch (mode) {
        case MediaMode::NotOpen:
            return "NotOpen";
        case MediaMode::Stopped:
            return "Stopped";
        case MediaMode::Playing:
            return "Playing";
        case MediaMode::Paused:
            return "Paused";
    }
    return "?";
}

// For test reports.
inline void PrintTo(MediaMode mode, std::ostream* out) {
    *out << MediaModeName(mode);
}

}  // namespace zorvel
