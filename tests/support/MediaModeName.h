#pragma once

#include "TMediaPlayer.h"

namespace zorvel::testing {

// The device's mode as a word, for test reports.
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

}  // namespace zorvel::testing
