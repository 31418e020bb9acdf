// The window over the desktop's own output while its sound server stops
// answering: a device call is held back for at most its bound, the window
// goes on painting and ticking meanwhile, and the user is told.
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <chrono>

#include "ChooseFile.h"
#include "Environment.h"
#include "PlayerState.h"
#include "PrivatePulse.h"
#include "ShellFixture.h"
#include "TestMedia.h"

namespace zorvel::testing {
namespace {

using std::chrono::milliseconds;

// Counts the window's paintings.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& window) { window.installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

class StalledOutputTest : public FormTest {
protected:
    void SetUp() override {
        ResetPlayerState();
        MakeForm();  // the desktop's output: the private server
    }

    PrivatePulse server;
    const EnvironmentOverride serverForTheDesktop{"PULSE_SERVER", server.Address()};
};

TEST_F(StalledOutputTest, StopIsHeldForItsBoundWhileTheWindowGoesOnAndTheUserIsTold) {
    {
        ChooseFile choose(TestMedia({MediaKind::Wav, 30}));
        QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
        ASSERT_TRUE(choose.Seen());
    }
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->mp->Position() >= 300; }, 10000))
        << "no sound went through the server";
    ASSERT_EQ(server.PlayingStreams(), 1);

    ShownBox shown;
    ModalWatcher box(
        [&](QWidget& modal) {
            shown = ReadBox(modal);
            static_cast<QDialog&>(modal).reject();
        },
        "QMessageBox", 20000);
    const PaintCounter paints(*form);
    // As being uncovered would, every 100 ms.
    QTimer exposer;
    QObject::connect(&exposer, &QTimer::timeout, [this] { form->update(); });
    exposer.start(100);
    const std::int32_t bannerBefore = BannerX;
    const auto started = std::chrono::steady_clock::now();
    {
        const FrozenPulse frozen(server);
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    }
    const auto took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    // The 5 s bound, the box that follows it (dismissed at once), and a
    // loaded machine's slack.
    EXPECT_LE(took.count(), 6500);
    ASSERT_TRUE(box.Seen());
    EXPECT_EQ(shown.text, QStringLiteral("The media device did not respond within 5 s."));
    // A tick and a painting every 100 ms for 5 s.
    EXPECT_GE(BannerX - bannerBefore, 25);
    EXPECT_GE(paints.Count(), 25);
    EXPECT_EQ(form->mp->Mode(), MediaMode::NotOpen);
}

}  // namespace
}  // namespace zorvel::testing
