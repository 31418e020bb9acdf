// The main window as it stands at start: geometry, caption, colours, the
// controls' places and settings, and how they follow a resize.
#include <gst/gst.h>

#include <QFontInfo>
#include <QImage>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <array>
#include <functional>

#include "ShellFixture.h"

namespace zorvel::testing {
namespace {

const QColor kAqua(0, 255, 255);

using WindowTest = FormTest;

TEST_F(WindowTest, StandsAtItsDesignedPlaceWithCaptionAndClientSize) {
    EXPECT_EQ(form->pos(), QPoint(256, 296));
    EXPECT_EQ(form->size(), QSize(364, 109));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZORVEL PLAYER"));
}

TEST_F(WindowTest, IsAquaWithTheWindowFontAndText) {
    EXPECT_EQ(form->palette().color(QPalette::Window), kAqua);
    EXPECT_EQ(form->palette().color(QPalette::WindowText), QColor(Qt::black));
    const QImage shot = form->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), kAqua);
    EXPECT_EQ(QColor(shot.pixel(360, 105)), kAqua);
    EXPECT_EQ(form->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(QFontInfo(form->font()).pixelSize(), 11);
    EXPECT_FALSE(QFontInfo(form->font()).bold());
}

TEST_F(WindowTest, HasNoCaptionBarButtonsButASizeableFrame) {
    const Qt::WindowFlags flags = form->windowFlags();
    for (const Qt::WindowType button :
         {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint}) {
        EXPECT_FALSE(flags.testFlag(button)) << button;
    }
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_NE(form->minimumSize(), form->maximumSize());
}

struct ButtonCase {
    const char* hint;
    int left;
    QRgb transparent;  // the bitmap's bottom-left colour
    std::function<TSpeedButton*(TForm1&)> button;
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.hint; }
};

class ButtonTest : public FormTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, StandsInTheRowWithItsHintAndPictures) {
    const ButtonCase& expected = GetParam();
    TSpeedButton* button = expected.button(*form);
    EXPECT_EQ(button->geometry(), QRect(expected.left, 82, 23, 22));
    EXPECT_EQ(button->toolTip(), QString::fromLatin1(expected.hint));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty());

    QImage bitmap(button->GlyphSource());
    ASSERT_EQ(bitmap.size(), QSize(32, 16));
    EXPECT_LE(bitmap.colorCount(), 16);
    EXPECT_EQ(bitmap.pixel(0, 15) & RGB_MASK, expected.transparent);
    const Glyph glyph = LoadGlyph(button->GlyphSource());
    const QImage normal = glyph.normal.toImage();
    ASSERT_EQ(normal.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0);
    EXPECT_NE(normal, glyph.disabled.toImage());
}

TEST_P(ButtonTest, SinksWhilePressedWithThePictureOnePixelOn) {
    TSpeedButton* button = GetParam().button(*form);
    const QImage raised = button->grab().toImage();
    button->setDown(true);
    const QImage sunken = button->grab().toImage();
    button->setDown(false);
    ASSERT_EQ(raised.size(), sunken.size());
    // Every opaque pixel of the picture, centred at (3, 3), moves one pixel
    // right and down; the rest is the button's face.
    const QImage picture = LoadGlyph(button->GlyphSource()).normal.toImage();
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (qAlpha(picture.pixel(x, y)) == 255) {
                ++opaque;
                ASSERT_EQ(raised.pixel(3 + x, 3 + y), picture.pixel(x, y)) << x << "," << y;
                ASSERT_EQ(sunken.pixel(4 + x, 4 + y), picture.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 50);
    EXPECT_NE(raised, sunken);
}

INSTANTIATE_TEST_SUITE_P(
    Row, ButtonTest,
    ::testing::Values(ButtonCase{"PLAY", 112, 0x808000, [](TForm1& f) { return f.SpeedButton1; }},
                      ButtonCase{"PAUSE", 136, 0x808000, [](TForm1& f) { return f.SpeedButton2; }},
                      ButtonCase{"STOP", 160, 0x808000, [](TForm1& f) { return f.SpeedButton3; }},
                      ButtonCase{"OPEN", 184, 0x800080, [](TForm1& f) { return f.SpeedButton4; }},
                      ButtonCase{"EXIT", 208, 0x808000, [](TForm1& f) { return f.SpeedButton5; }}),
    [](const auto& row) { return std::string(row.param.hint); });

TEST_F(WindowTest, SeekBarStandsAsDesigned) {
    TTrackBar* bar = form->tb;
    EXPECT_EQ(bar->geometry(), QRect(23, 55, 312, 21));
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(bar->Bar().Min(), 0);
    EXPECT_EQ(bar->Bar().Max(), 1);
    EXPECT_EQ(bar->Bar().Position(), 0);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1);
    EXPECT_EQ(bar->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(bar->singleStep(), 1);
    EXPECT_EQ(bar->pageStep(), 2);
    EXPECT_EQ(bar->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(bar->toolTip(), QString::fromUtf8("ПОИСК"));
    EXPECT_FALSE(bar->autoFillBackground());
}

TEST_F(WindowTest, ShowsOnlyTheButtonsAndTheSeekBar) {
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_EQ(form->mp->Display(), form->Panel1);
    EXPECT_EQ(form->mp->Mode(), MediaMode::NotOpen);
    int visible = 0;
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        visible += child->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(visible, 6);
}

TEST_F(WindowTest, TimersRunAtTheirIntervals) {
    EXPECT_EQ(form->Timer1->Interval(), 1000);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer2->Interval(), 100);
    EXPECT_TRUE(form->Timer2->Enabled());
    EXPECT_EQ(form->od->Filter(), QStringLiteral("*.mp3 |*.mp3|*.wav| *.wav|*.avi|*.avi"));
}

// GStreamer starts once the window stands painted, on a thread of its own, so
// that the first OPEN finds it started (FirstOpenTest shows the window stays
// painted meanwhile); not while the window is made.
TEST(StartUpTest, TheWindowStartsTheMediaLayerOnceShown) {
    if (gst_is_initialized()) {
        GTEST_SKIP() << "an earlier test in this process started the media layer";
    }
    ResetPlayerState();
    TForm1 form;
    EXPECT_FALSE(gst_is_initialized());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(QTest::qWaitFor([] { return gst_is_initialized() != FALSE; }, 30000));
}

TEST(FormLayoutTest, HoldsExactlyTheElevenFieldsInTheirOrder) {
    ResetPlayerState();
    TForm1 form;
    const std::array<const void*, 11> fields = {
        &form.mp,           &form.SpeedButton1, &form.SpeedButton2, &form.SpeedButton3,
        &form.SpeedButton4, &form.od,           &form.Panel1,       &form.SpeedButton5,
        &form.tb,           &form.Timer1,       &form.Timer2};
    for (std::size_t i = 1; i < fields.size(); ++i) {
        EXPECT_TRUE(std::less<const void*>()(fields[i - 1], fields[i])) << i;
    }
    EXPECT_EQ(sizeof(TForm1), sizeof(TForm) + fields.size() * sizeof(void*));
}

struct ResizeCase {
    QSize client;
    friend void PrintTo(const ResizeCase& c, std::ostream* os) {
        *os << c.client.width() << "x" << c.client.height();
    }
};

class ResizeTest : public FormTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, SeekBarKeepsItsCentresFractionAndTheButtonsStay) {
    const QSize client = GetParam().client;
    form->resize(client);
    QApplication::processEvents();
    ASSERT_EQ(form->size(), client);
    const QRect bar = form->tb->geometry();
    EXPECT_EQ(bar.size(), QSize(312, 21));
    const double centreX = bar.left() + 312 / 2.0;
    const double centreY = bar.top() + 21 / 2.0;
    EXPECT_NEAR(centreX / client.width(), 179.0 / 364.0, 1.0 / client.width());
    EXPECT_NEAR(centreY / client.height(), 65.5 / 109.0, 1.0 / client.height());
    EXPECT_EQ(form->SpeedButton1->pos(), QPoint(112, 82));
    EXPECT_EQ(form->SpeedButton5->pos(), QPoint(208, 82));
    EXPECT_EQ(form->pos(), QPoint(256, 296));
}

TEST_P(ResizeTest, ReturnsToTheDesignWhenSizedBack) {
    form->resize(GetParam().client);
    QApplication::processEvents();
    form->resize(364, 109);
    QApplication::processEvents();
    EXPECT_EQ(form->tb->geometry(), QRect(23, 55, 312, 21));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{{600, 109}}, ResizeCase{{364, 300}},
                                           ResizeCase{{200, 80}}, ResizeCase{{1000, 500}}));

}  // namespace
}  // namespace zorvel::testing
