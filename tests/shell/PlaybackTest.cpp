// The whole window over the real media device on generated files: a typical
// run through the buttons and the seek bar, the hidden panel as the device's
// display, and EXIT ending the program.
#include <QWindow>

#include "Banner.h"
#include "CaptureSink.h"
#include "ChooseFile.h"
#include "Exception.h"
#include "ShellFixture.h"
#include "TestMedia.h"
#include "toolkit/TApplication.h"

namespace zorvel::testing {
namespace {

class PlaybackTest : public FormTest {
protected:
    void SetUp() override {
        ResetPlayerState();
        MakeForm(sink.Factory());
        file = TestMedia({MediaKind::Wav, 6});
    }
    void Click(TSpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    CaptureSink sink;
    std::string file;
};

TEST_F(PlaybackTest, ATypicalRunThroughTheButtonsAndTheSeekBar) {
    {
        ChooseFile choose(file);
        Click(form->SpeedButton4);
        ASSERT_TRUE(choose.Seen());
        EXPECT_TRUE(choose.Offered().isEmpty());
    }
    ASSERT_TRUE(FileLoaded);
    EXPECT_EQ(BannerText, file);
    EXPECT_EQ(form->tb->Bar().Max(), 6000);
    EXPECT_EQ(form->tb->maximum(), 6000);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Stopped);

    Click(form->SpeedButton1);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Playing);
    // The position tick moves the bar along.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->tb->Bar().Position() >= 900; }, 15000));
    EXPECT_EQ(form->tb->value(), form->tb->Bar().Position());

    Click(form->SpeedButton2);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Paused);
    Click(form->SpeedButton2);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Playing);

    // Dragging the thumb to the middle seeks there and plays on.
    const QPoint grip = form->tb->HandleRect().center();
    const QPoint middle(form->tb->width() / 2, grip.y());
    QTest::mousePress(form->tb, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(form->tb, middle);
    QTest::mouseRelease(form->tb, Qt::LeftButton, Qt::NoModifier, middle);
    const int target = form->tb->Bar().Position();
    EXPECT_NEAR(target, 3000, 300);
    EXPECT_NEAR(form->mp->Position(), target, 250);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Playing);

    Click(form->SpeedButton3);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Stopped);
    // STOP's move of the bar ran the seek handler, which played from 0 a moment.
    EXPECT_LE(form->mp->Position(), 250);
    EXPECT_EQ(form->tb->Bar().Position(), 0);
    EXPECT_EQ(form->tb->value(), 0);

    // The next OPEN offers the previous name.
    ChooseFile again(file);
    Click(form->SpeedButton4);
    ASSERT_TRUE(again.Seen());
    EXPECT_EQ(again.Offered(), QFileInfo(QString::fromStdString(file)).fileName());
    EXPECT_EQ(BannerX, kBannerStartX);
}

// The window's hidden panel is the device's display. A file with a picture
// plays its sound, and through an open, a close, a failed open and an open
// again the panel stays the display, hidden, with no window of its own (as a
// picture's output would need) and nothing put into it.
TEST_F(PlaybackTest, APicturesDisplayStaysThePanelAndShowsNothing) {
    TPanel* panel = form->Panel1;
    const auto expectThePanelUnshown = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(form->mp->Display(), panel);
        EXPECT_TRUE(panel->isHidden());
        EXPECT_EQ(panel->internalWinId(), WId{0});
        EXPECT_TRUE(panel->findChildren<QWidget*>().isEmpty());
    };
    const std::string film = TestMedia({MediaKind::AviMjpeg, 3});
    const auto openAndHear = [&] {
        form->mp->SetFileName(film);
        form->mp->Open();
        form->mp->Play();
        EXPECT_TRUE(sink.WaitForFrames(sink.Frames() + 4410, std::chrono::seconds(5)));
    };

    openAndHear();
    expectThePanelUnshown("open");
    form->mp->Close();
    expectThePanelUnshown("close");
    form->mp->SetFileName(file + ".missing");
    EXPECT_THROW(form->mp->Open(), EMCIDeviceError);
    expectThePanelUnshown("a failed open");
    openAndHear();
    expectThePanelUnshown("open again");
}

struct ExitCase {
    const char* name;
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(TForm1&)> close;
};

class ExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitTest, EndsTheEventLoopAndClosesTheDevice) {
    ResetPlayerState();
    CaptureSink sink;
    TApplication& application = TApplication::Instance();
    TForm1* form = application.CreateForm<TForm1>(sink.Factory());
    ASSERT_EQ(application.MainForm(), form);
    form->mp->SetFileName(TestMedia({MediaKind::Wav, 6}));
    form->mp->Open();
    form->mp->Play();
    ASSERT_TRUE(sink.WaitForFrames(4410, std::chrono::seconds(5)));
    ASSERT_EQ(sink.LiveSinks(), 1);

    QTimer::singleShot(300, form, [form] { GetParam().close(*form); });
    // Should the window not close, the loop still ends; the checks then fail.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(10000);
    application.Run();
    EXPECT_TRUE(safety.isActive());
    EXPECT_FALSE(form->isVisible());
    application.DestroyMainForm();
    EXPECT_EQ(application.MainForm(), nullptr);
    EXPECT_EQ(sink.LiveSinks(), 0);
    const std::size_t heard = sink.Frames();
    QTest::qWait(200);
    EXPECT_EQ(sink.Frames(), heard);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitTest,
                         ::testing::Values(ExitCase{"ExitButton",
                                                    [](TForm1& f) {
                                                        QTest::mouseClick(f.SpeedButton5,
                                                                          Qt::LeftButton);
                                                    }},
                                           ExitCase{"WindowManagerClose",
                                                    [](TForm1& f) { f.windowHandle()->close(); }}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zorvel::testing
