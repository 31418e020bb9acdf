#pragma once

// Media files made at test time. Their tone tells the position: second s
// (counted from the start) sounds at ToneAt(s), so a capture of what is heard
// tells which second is playing.

#include <ostream>
#include <string>

namespace zorvel::testing {

// Each kind says which tool makes it: files that users have come from other
// programs' muxers, so the formats below are made by ffmpeg, sox and lame,
// next to GStreamer's own encoders.
enum class MediaKind {
    Wav,             // PCM 16-bit, written here
    CbrMp3,          // constant bit rate, with the encoder's Info header (lame; at 32 kbit/s,
                     // used below 32 kHz, lame leaves the header out: the frame is too small)
    CbrMp3NoHeader,  // constant bit rate, no header frame (lame)
    VbrMp3Xing,      // variable bit rate with a Xing header (lame)
    VbrMp3NoHeader,  // variable bit rate, no header frame at all (lame)
    AviMjpeg,        // MJPEG video track + MP3 sound (GStreamer)
    AviMpeg4,        // MPEG-4 part 2 video track + MP3 sound (GStreamer)
    AviVideoOnly,    // MJPEG video track, no sound (GStreamer)
    Mp3Id3Cover,     // CBR behind an ID3v2.3 tag holding a JPEG cover picture (ffmpeg)
    WavPcm8,         // unsigned 8-bit PCM (sox)
    WavPcm24,        // 24-bit PCM, WAVE_FORMAT_EXTENSIBLE (sox)
    WavPcm32,        // 32-bit PCM, WAVE_FORMAT_EXTENSIBLE (ffmpeg)
    WavFloat,        // 32-bit IEEE float, 18-byte fmt chunk and a fact chunk (sox)
    WavAlaw,         // G.711 A-law (ffmpeg)
    WavMulaw,        // G.711 mu-law with an 18-byte fmt chunk and a fact chunk (sox), one
                     // sample short of the recipe's seconds: mono, its data size is odd and
                     // a pad byte follows, as in files users record
    WavImaAdpcm,     // IMA ADPCM (sox)
    WavImaAdpcmExt,  // IMA ADPCM in WAVE_FORMAT_EXTENSIBLE: sox's blocks, the header written here
    WavMsAdpcm,      // Microsoft ADPCM (sox)
    WavGsm,          // GSM 6.10 (sox; 8 kHz mono recipes only)
    WavSurround51,   // 5.1, WAVE_FORMAT_EXTENSIBLE with its channel mask (ffmpeg; 6-channel
                     // recipes only)
    Flac,            // FLAC (sox)
    OggVorbis,       // Vorbis in Ogg (ffmpeg)
    OggOpus,         // Opus in Ogg (ffmpeg)
    M4aAac,          // AAC-LC in an MPEG-4 file (ffmpeg)
    AviMjpegPcm,     // MJPEG video + 16-bit PCM sound (ffmpeg)
    AviH264Ac3,      // H.264 video + AC-3 sound (ffmpeg)
    MkvVp8Vorbis,    // VP8 video + Vorbis sound in Matroska (ffmpeg)
    SunAu,           // 16-bit big-endian PCM in a Sun AU file (ffmpeg)
    Wave64,          // 16-bit PCM in a Sony Wave64 file (ffmpeg)
    Mmf,             // Yamaha ADPCM in an SMAF (MMF) file (ffmpeg; 8 kHz mono recipes only)
    OggChained,      // two Vorbis streams joined end to end (oggenc, then cat), cut at a
                     // whole second past the middle: the first part at the recipe's rate and
                     // channels, the second at half the rate, mono
    Mp3RateChange,   // two MP3s joined end to end (lame -t, then cat), cut likewise: the
                     // first part at the recipe's rate, the second at 48 kHz
    MpegPsMp2,       // MPEG-2 video + MP2 sound in an MPEG program stream, as DVDs hold it
                     // (ffmpeg's VOB muxer)
    MpegTsAac,       // MPEG-2 video + AAC sound in an MPEG transport stream (ffmpeg)
};

struct MediaRecipe {
    MediaKind kind = MediaKind::Wav;
    int seconds = 4;
    int sampleRate = 44100;
    int channels = 2;
    int videoWidth = 160;  // kinds with video only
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
// counted (at 44100 Hz), in milliseconds rounded to the nearest. The decoders
// are those the device chooses, and pictures are left undecoded, as the
// device leaves them.
int DecodedMilliseconds(const std::string& path);

// A WAV of the tone sequence: frequency of each second in turn.
void WriteToneWav(const std::string& path, int seconds, int sampleRate, int channels);

}  // namespace zorvel::testing
