#pragma once

// Media files made at test time. Their tone tells the position: second s
// (counted from the start) sounds at ToneAt(s), so a capture of what is heard
// tells which second is playing.

#include <ostream>
#include <string>

namespace zorvel::testing {

enum class MediaKind {
    Wav,             // PCM 16-bit
    CbrMp3,          // constant bit rate, with the encoder's Info header
    CbrMp3NoHeader,  // constant bit rate, no header frame
    VbrMp3Xing,      // variable bit rate with a Xing header
    VbrMp3NoHeader,  // variable bit rate, no header frame at all
    AviMjpeg,        // MJPEG video track + MP3 sound
    AviMpeg4,        // MPEG-4 part 2 video track + MP3 sound
    AviVideoOnly,    // MJPEG video track, no sound
};

struct MediaRecipe {
    MediaKind kind = MediaKind::Wav;
    int seconds = 4;
    int sampleRate = 44100;
    int channels = 2;
    int videoWidth = 160;  // AVI only
    int videoHeight = 120;
    int videoFps = 10;
};

// Repeats every 30 s so that long files stay below the Nyquist frequency of
// an 8 kHz file.
inline int ToneAt(int second) {
    return 300 + 100 * (second % 30);
}

const char* KindName(MediaKind kind);
inline void PrintTo(MediaKind kind, std::ostream* out) {
    *out << KindName(kind);
}

// Creates the file in folder (if it is not there yet) and returns its path.
// Throws std::runtime_error when a generator fails.
std::string MakeMedia(const MediaRecipe& recipe, const std::string& folder);

// A folder of this process's own under the system temp folder, removed at exit.
const std::string& TestFolder();

// MakeMedia into TestFolder(), made once per recipe in the process.
std::string TestMedia(const MediaRecipe& recipe);

// The length of what GStreamer decodes from the file's sound, every sample
// counted (at 44100 Hz), in milliseconds rounded to the nearest.
int DecodedMilliseconds(const std::string& path);

// A WAV of the tone sequence: frequency of each second in turn.
void WriteToneWav(const std::string& path, int seconds, int sampleRate, int channels);

}  // namespace zorvel::testing
