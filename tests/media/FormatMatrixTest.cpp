#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

constexpr int kSeconds = 3;
// Opened files stand this long before PLAY, as a user's do.
constexpr int kStandMs = 1000;

// One kind of file a user may open, and how exactly its sound can honestly
// be had from it. What a codec adds is stated where the row is.
struct FormatRow {
    const char* name;
    MediaRecipe recipe;
    int nominalSlackMs;       // Length() against the recipe's seconds
    int decodedSlackMs;       // Length() against the samples decoded, and against those heard
    double soundDelayMs;      // how late the source's first sample comes (a delay no header states)
    int toneSlackMs;          // where a change of tone is heard against where the source has it
    bool readerSeeks = true;  // false where GStreamer's reader of the kind cannot seek
    int seekSlackMs = -1;     // where a seek lands, when it is less exact than toneSlackMs
};

constexpr bool kReaderSeeks = true;
constexpr bool kReaderCannotSeek = false;

void PrintTo(const FormatRow& row, std::ostream* out) {
    *out << row.name;
}

MediaRecipe Recipe(MediaKind kind, int sampleRate = 44100, int channels = 2) {
    return {.kind = kind, .seconds = kSeconds, .sampleRate = sampleRate, .channels = channels};
}

// 1 ms of slack is the rounding to milliseconds; 2 ms for a change of tone is
// how closely ToneChangeAt places one (it reads 0.4 ms late on clean PCM).
// Decoded MP3 from lame lags its input by 576 + 529 samples (the encoder's
// and the decoder's delay, 25.06 ms at 44.1 kHz); only a LAME tag lets the
// parser cut that and the final frame's padding away, so without one both
// are heard and counted.
const std::vector<FormatRow> kFormats = {
    // lame's Info and Xing headers carry the LAME tag: exact to the sample.
    {"mp3_cbr", Recipe(MediaKind::CbrMp3), 1, 1, 0, 2},
    {"mp3_vbr_xing", Recipe(MediaKind::VbrMp3Xing), 1, 1, 0, 2},
    // No header: 116 whole frames of 1152 samples, 3030.2 ms.
    {"mp3_vbr_no_xing", Recipe(MediaKind::VbrMp3NoHeader), 31, 1, 25.06, 2},
    // ffmpeg's tag names its encoder "Lavc", and mpegaudioparse reads the
    // delay and padding only from one that starts "LAME": as without one.
    {"mp3_id3v2_cover", Recipe(MediaKind::Mp3Id3Cover), 31, 1, 25.06, 2},
    // At 32 kbit/s lame's header does not fit a frame: 117 frames of 576
    // samples, 3056.3 ms, and the delay is 1105 samples at 22.05 kHz.
    {"mp3_22khz_mono", Recipe(MediaKind::CbrMp3, 22050, 1), 57, 1, 50.11, 2},
    {"wav_pcm8", Recipe(MediaKind::WavPcm8), 1, 1, 0, 2},
    {"wav_pcm16", Recipe(MediaKind::Wav), 1, 1, 0, 2},
    {"wav_pcm24", Recipe(MediaKind::WavPcm24), 1, 1, 0, 2},
    {"wav_pcm32", Recipe(MediaKind::WavPcm32), 1, 1, 0, 2},
    {"wav_float", Recipe(MediaKind::WavFloat), 1, 1, 0, 2},
    {"wav_alaw", Recipe(MediaKind::WavAlaw, 8000, 1), 1, 1, 0, 2},
    // 23999 samples: 2999.9 ms.
    {"wav_mulaw_by_sox", Recipe(MediaKind::WavMulaw, 8000, 1), 1, 1, 0, 2},
    // 131 blocks of 505 samples: 5 samples of padding past the fact chunk's count.
    {"wav_ima_adpcm", Recipe(MediaKind::WavImaAdpcm, 22050, 1), 1, 1, 0, 2},
    // The same blocks under WAVE_FORMAT_EXTENSIBLE, the IMA ADPCM sub-format
    // naming the codec: the same length, exact to the decoded samples.
    {"wav_ima_adpcm_extensible", Recipe(MediaKind::WavImaAdpcmExt, 22050, 1), 1, 1, 0, 2},
    // 66 blocks of 1012 samples, the last one padded: 642 samples (29.1 ms)
    // more than the fact chunk's 66150 are decoded, so a length may be the
    // fact chunk's or the decoded one.
    {"wav_ms_adpcm", Recipe(MediaKind::WavMsAdpcm, 22050, 1), 30, 30, 0, 2},
    // sox's data chunk size counts one byte past the last 65-byte block, so
    // the length read from it is 3000.6 ms against 3000 decoded.
    {"wav_gsm610", Recipe(MediaKind::WavGsm, 8000, 1), 1, 2, 0, 2},
    {"wav_5_1_extensible", Recipe(MediaKind::WavSurround51, 44100, 6), 1, 1, 0, 2},
    {"flac", Recipe(MediaKind::Flac), 1, 1, 0, 2},
    // Ogg's granule positions and Opus's pre-skip make both exact.
    {"ogg_vorbis", Recipe(MediaKind::OggVorbis), 1, 1, 0, 2},
    {"ogg_opus", Recipe(MediaKind::OggOpus), 1, 1, 0, 2},
    // The edit list cuts the 1024 samples of priming; qtdemux ends the stream
    // before the last, partial frame, so its 204 samples (4.6 ms) are not heard.
    {"m4a_aac", Recipe(MediaKind::M4aAac), 1, 5, 0, 2},
    // avimux keeps no gapless data for lamemp3enc's MP3: as an MP3 without a header.
    {"avi_mpeg4_mp3", Recipe(MediaKind::AviMpeg4), 31, 1, 25.06, 2},
    {"avi_mjpeg_pcm", Recipe(MediaKind::AviMjpegPcm), 1, 1, 0, 2},
    // ffmpeg's AC-3 encoder puts 256 samples (5.8 ms) of delay first and AC-3
    // codes whole frames of 1536 samples: 87 frames, 3030.2 ms; AVI states neither.
    {"avi_h264_ac3", Recipe(MediaKind::AviH264Ac3), 31, 1, 5.8, 2},
    // The container's duration is the picture's end, which ffmpeg starts 3 ms
    // late: 3003 ms. Vorbis's first packet decodes to nothing and the next one
    // is stamped 3 ms (Matroska counts whole milliseconds): after a seek the
    // sound comes 3 ms late. The final Vorbis packet is decoded whole, 3008 ms.
    {"mkv_vp8_vorbis", Recipe(MediaKind::MkvVp8Vorbis), 3, 6, 0, 4},
    // GStreamer's AU reader ends the stream after a seek that names no stop;
    // the device's seeks in it name the stream's end.
    {"sun_au", Recipe(MediaKind::SunAu), 1, 1, 0, 2},
    // Read by libsndfile (sfdec), which cannot seek and hands on its last read
    // whole: 823 frames (18.7 ms) of stale sound past the data chunk.
    {"wave64", Recipe(MediaKind::Wave64), 1, 20, 0, 2, kReaderCannotSeek},
    // ffmpeg's muxer pads the ADPCM to 3072 ms, and the file says so; libav's
    // SMAF reader cannot seek (a seek plays from elsewhere).
    {"mmf_yamaha_adpcm", Recipe(MediaKind::Mmf, 8000, 1), 73, 1, 0, 2, kReaderCannotSeek},
    // Ogg's granule positions make both parts exact; GStreamer 1.22's Ogg reader
    // plays nothing after a seek in a chained file.
    {"ogg_chained_rate_and_channels", Recipe(MediaKind::OggChained), 1, 1, 0, 2, kReaderCannotSeek},
    // Each part carries lame's 1105 samples of delay and a part-filled last
    // frame: 3070 ms decoded. The walk counts whole frames (26.1 ms at 44.1
    // kHz). At the join the second part's tone follows the first part's padding,
    // 7 ms later than the first part's delay. Once it has read the file to its
    // end, GStreamer 1.22's MPEG audio parser places a seek by the second part's
    // frames, lands past it and ends early (a plain pipeline does the same).
    {"mp3_rate_change", Recipe(MediaKind::Mp3RateChange), 71, 27, 25.06, 8, kReaderCannotSeek},
    // mpegpsdemux states 2941 ms, 52 ms short of the 2993 ms decoded, and lands
    // an accurate seek about a tenth of a second past its target (its first
    // buffer comes 56 ms after the segment's start, holding sound from later).
    {"mpeg_ps_mp2", Recipe(MediaKind::MpegPsMp2), 60, 53, 0, 2, kReaderSeeks, 110},
    // tsdemux states 3059 ms, 40 ms more than the 3019 ms decoded (AAC's frames
    // of 1024 samples, its priming among them).
    {"mpeg_ts_aac", Recipe(MediaKind::MpegTsAac), 60, 41, 0, 2},
    // The other media tests' own kinds whose MP3 sound states no length (no
    // header frame): its length is the frame walk's. lame's CBR without its
    // Info header is as mp3_vbr_no_xing: 116 frames, 3030.2 ms, delay heard.
    {"mp3_cbr_no_header", Recipe(MediaKind::CbrMp3NoHeader), 31, 1, 25.06, 2},
    // The same muxer and MP3 encoder as avi_mpeg4_mp3 beside an MJPEG picture.
    {"avi_mjpeg_mp3", Recipe(MediaKind::AviMjpeg), 31, 1, 25.06, 2},
};

class FormatMatrixTest : public PlayerFixture, public ::testing::WithParamInterface<FormatRow> {
protected:
    const FormatRow& row = GetParam();

    double Delay() const { return row.soundDelayMs / 1000.0; }
    double ToneSlack() const { return row.toneSlackMs / 1000.0; }
    double SeekSlack() const {
        return (row.seekSlackMs < 0 ? row.toneSlackMs : row.seekSlackMs) / 1000.0;
    }
    static std::size_t FrameAt(double seconds) {
        return static_cast<std::size_t>(seconds * kCaptureRate);
    }

    // A file's picture, or a cover in its tags, is never decoded.
    void ExpectPictureUndecoded() { EXPECT_EQ(spy.PictureDecoders(), std::vector<std::string>{}); }

    void ExpectLength(const std::string& path) {
        EXPECT_NEAR(player.Length(), DecodedMilliseconds(path), row.decodedSlackMs)
            << "against the samples decoded";
        EXPECT_NEAR(player.Length(), kSeconds * 1000, row.nominalSlackMs)
            << "against the nominal length";
    }

    // Played from the start to the end after a stand: every second's tone in turn, each
    // change where the source has it, and the sound lasts the length.
    void ExpectTonesInOrderToTheEnd() {
        capture.Clear();
        Sleep(kStandMs);
        player.Play();
        ExpectPictureUndecoded();
        ASSERT_TRUE(WaitUntilStopped(std::chrono::seconds(kSeconds + 5)));
        const std::vector<std::int16_t> heard = capture.Samples();
        for (int s = 0; s < kSeconds; ++s) {
            EXPECT_EQ(ToneAround(heard, s + 0.5 + Delay()), ToneAt(s)) << "second " << s;
        }
        for (int s = 1; s < kSeconds; ++s) {
            const double from = s - 0.5 + Delay();
            const double change =
                from + ToneChangeAt(heard, FrameAt(from), ToneAt(s - 1), ToneAt(s));
            EXPECT_NEAR(change, s + Delay(), ToneSlack()) << "change into second " << s;
        }
        const double heardMs =
            1000.0 * static_cast<double>(heard.size() / kCaptureChannels) / kCaptureRate;
        EXPECT_NEAR(heardMs, player.Length(), row.decodedSlackMs) << "how long it sounded";
    }

    // The change is looked for from 0.25 s on: a decoder may take a moment to
    // settle after a jump (GSM's keeps its state across a seek and sounds
    // rough for about 0.1 s).
    void ExpectSeekLands() {
        player.Seek(1500);
        EXPECT_EQ(player.Position(), 1500);
        capture.Clear();
        player.Play();
        const std::vector<std::int16_t> heard = Hear(0.8);
        EXPECT_EQ(ToneAround(heard, 0.25), ToneAt(1));
        const double change = 0.25 + ToneChangeAt(heard, FrameAt(0.25), ToneAt(1), ToneAt(2));
        EXPECT_NEAR(change, 0.5 + Delay(), SeekSlack()) << "change into second 2";
    }
};

TEST_P(FormatMatrixTest, OpensLastsSoundsAndSeeksAsItsFile) {
    const std::string path = TestMedia(row.recipe);
    ASSERT_NO_THROW(OpenFile(path));
    ExpectPictureUndecoded();
    {
        SCOPED_TRACE("length");
        ExpectLength(path);
    }
    {
        SCOPED_TRACE("played from the start");
        ExpectTonesInOrderToTheEnd();
    }
    if (row.readerSeeks) {
        SCOPED_TRACE("seek to 1.5 s");
        ExpectSeekLands();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FormatMatrixTest, ::testing::ValuesIn(kFormats),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zorvel::testing
