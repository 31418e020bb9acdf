#include "PlayerFixture.h"

namespace zorvel::testing {
namespace {

// For files whose sound starts at their first sample (PCM, or MP3s whose
// header tells the encoder's delay), what is heard after a seek is the
// file's sound at that very millisecond.
class SeekAccuracyTest : public PlayerFixture, public ::testing::WithParamInterface<MediaKind> {};

TEST_P(SeekAccuracyTest, WhatIsHeardStartsAtTheSeekTarget) {
    OpenFile(Media(GetParam(), 4));
    struct Case {
        std::int32_t target;
        bool paused;  // else stopped
    };
    for (const Case c : {Case{2950, false}, Case{1873, true}, Case{990, false}}) {
        SCOPED_TRACE(c.target);
        if (c.paused) {
            player.Play();
            player.Pause();
        } else {
            player.Stop();
        }
        player.Seek(c.target);
        EXPECT_EQ(player.Position(), c.target);
        capture.Clear();
        if (c.paused) {
            player.Pause();  // resumes
        } else {
            player.Play();
        }
        const int second = c.target / 1000;
        const std::vector<std::int16_t> heard = Hear(0.25 + (1000 - c.target % 1000) / 1000.0);
        const double change = ToneChangeAt(heard, 0, ToneAt(second), ToneAt(second + 1));
        EXPECT_NEAR(change, (1000 - c.target % 1000) / 1000.0, 0.003);
    }
}

INSTANTIATE_TEST_SUITE_P(StartAtTheirFirstSample, SeekAccuracyTest,
                         ::testing::Values(MediaKind::Wav, MediaKind::CbrMp3,
                                           MediaKind::VbrMp3Xing),
                         KindTestName);

}  // namespace
}  // namespace zorvel::testing
