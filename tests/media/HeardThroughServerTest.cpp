// The device through the desktop's own output on each kind of sound server,
// judged by what the server played: the right tone in the right place after
// PLAY, PAUSE and its resume, a seek, and at the end of the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "ServerFixture.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

class HeardThroughTheServer : public ServerFixture {};

TEST_P(HeardThroughTheServer, PlayIsHeardFromTheStartEachSecondInItsPlace) {
    for (const MediaKind kind : {MediaKind::Wav, MediaKind::CbrMp3, MediaKind::AviMpeg4}) {
        SCOPED_TRACE(KindName(kind));
        OpenFile(TestMedia({kind, 8}));
        const Heard heard = Hear([&] { player->Play(); }, milliseconds(4500));
        const auto first = FirstSound(heard);
        ASSERT_TRUE(first) << "nothing was heard after PLAY";
        ExpectTheFileFrom(heard.recording, *first, 0, 3500);
        player->Close();
    }
}

TEST_P(HeardThroughTheServer, PauseSilencesAndThePausePlaysOnWhereItStood) {
    OpenFile(TestMedia({MediaKind::Wav, 30}));
    player->Play();
    PlayUntilTheMiddleOfASecond(1);
    const Heard paused = Hear([&] { player->Pause(); }, milliseconds(1500));
    const std::int32_t stood = player->Position();
    ASSERT_EQ(player->Mode(), MediaMode::Paused) << player->LastError();
    const auto last = LastSound(paused);
    ASSERT_TRUE(last) << "nothing was heard before PAUSE";
    // The sound ends soon after PAUSE, and what was heard last is the
    // second the position stands in.
    EXPECT_LE(MsBetween(paused.at, *last), 500.0);
    EXPECT_EQ(ToneHeard(paused.recording, *last - milliseconds(50)), ToneAt(stood / 1000));

    std::this_thread::sleep_for(milliseconds(1000));
    const Heard resumed = Hear([&] { player->Pause(); }, milliseconds(3000));
    EXPECT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
    const auto first = FirstSound(resumed);
    ASSERT_TRUE(first) << "nothing was heard after the second PAUSE";
    ExpectTheFileFrom(resumed.recording, *first, stood, 2000);
}

TEST_P(HeardThroughTheServer, ASeekWhilePlayingIsHeardAtTheNewPlaceAndNothingOfTheOld) {
    constexpr int kTarget = 15500;
    for (const MediaKind kind : {MediaKind::Wav, MediaKind::AviMpeg4}) {
        SCOPED_TRACE(KindName(kind));
        OpenFile(TestMedia({kind, 30}));
        player->Play();
        const int before = ToneAt(PlayUntilTheMiddleOfASecond(1) / 1000);
        const Heard heard = Hear([&] { player->Seek(kTarget); }, milliseconds(3500));
        EXPECT_EQ(player->Mode(), MediaMode::Playing) << player->LastError();
        // From 100 ms before the seek, while the old place still sounds.
        const Clock::time_point since = heard.at - milliseconds(100);
        const double change = ToneChangeMs(heard.recording, since, before, ToneAt(kTarget / 1000));
        ASSERT_FALSE(std::isnan(change)) << "the new place was not heard";
        EXPECT_LE(change, 100.0 + static_cast<double>(kSoundComes.count()));
        ExpectTheFileFrom(heard.recording, After(since, change), kTarget, 2500);
        player->Close();
    }
}

TEST_P(HeardThroughTheServer, TheEndOfTheFileEndsTheSoundAndThenPlayStartsAgain) {
    OpenFile(TestMedia({MediaKind::Wav, 4}));
    player->Seek(2500);
    const Heard ending = Hear([&] { player->Play(); }, milliseconds(3500));
    const auto first = FirstSound(ending);
    const auto last = LastSound(ending);
    ASSERT_TRUE(first && last) << "nothing was heard after PLAY";
    ExpectTheFileFrom(ending.recording, *first, 2500, 1500);
    EXPECT_NEAR(MsBetween(*first, *last), 1500.0, 150.0) << "the sound did not end with the file";
    ASSERT_TRUE(EndsBy(milliseconds(5000))) << "the device did not stop at the end";
    EXPECT_EQ(player->Position(), player->Length());

    const Heard again = Hear([&] { player->Play(); }, milliseconds(2500));
    const auto restart = FirstSound(again);
    ASSERT_TRUE(restart) << "nothing was heard after PLAY at the end";
    ExpectTheFileFrom(again.recording, *restart, 0, 1500);
}

INSTANTIATE_TEST_SUITE_P(Servers, HeardThroughTheServer, ::testing::ValuesIn(kEveryServer),
                         ServerTestName);

// A file whose format changes in mid-stream (a chained Ogg's second part at
// another rate and channels, an MP3 whose rate changes) plays whole: a sound
// server drops what it holds when its stream changes format.
TEST_P(HeardThroughTheServer, AFormatChangeInMidStreamLosesNothing) {
    for (const MediaKind kind : {MediaKind::OggChained, MediaKind::Mp3RateChange}) {
        SCOPED_TRACE(KindName(kind));
        const std::string path = TestMedia({kind, 4});
        OpenFile(path);
        const Heard heard = Hear([&] { player->Play(); }, milliseconds(5500));
        const auto first = FirstSound(heard);
        const auto last = LastSound(heard);
        ASSERT_TRUE(first && last) << "nothing was heard after PLAY";
        // The sound lasts as long as its decoded samples (the two parts' MP3
        // delay and padding are heard as quiet, so the span is a little short).
        EXPECT_NEAR(MsBetween(*first, *last), DecodedMilliseconds(path), 120);
        ExpectTheFileFrom(heard.recording, *first, 0, 3900);
        player->Close();
    }
}

}  // namespace
}  // namespace zorvel::testing
