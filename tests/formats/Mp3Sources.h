#pragma once

// MP3s made by lame from sounds sox makes, for the frame walk's tests: the
// pieces that joined, tagged and damaged files are built from.

#include <string>

namespace zorvel::testing {

struct Mp3Source {
    std::string sound{};  // sox's synth effect ("sine 440", "whitenoise"); empty for silence
    double seconds = 2.0;
    int sampleRate = 44100;  // lame keeps it: 32, 44.1, 48 kHz are MPEG-1, 16 to 24 kHz
                             // MPEG-2, 8 to 12 kHz MPEG-2.5
    int channels = 2;
    bool byFfmpeg = false;  // lame otherwise
    // The encoder's options (lame's -t: no Xing/Info frame, so GStreamer
    // states no length); ffmpeg's are those of its output.
    std::string options = "-t -V 4";
};

// The file, made once per process in TestFolder().
std::string MakeMp3(const Mp3Source& source);

std::string ReadBytes(const std::string& path);
// Writes `bytes` as TestFolder()/name and returns its path.
std::string WriteBytes(const std::string& name, const std::string& bytes);

}  // namespace zorvel::testing
