// The banner's pixels as they stand on screen (the window's backing store):
// the text at BannerX in the window's font, no streak behind it after it
// moves, nothing left of an earlier text, and a repaint keeps it.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include "Banner.h"
#include "ShellFixture.h"

namespace zorvel::testing {
namespace {

const QRgb kAqua = qRgb(0, 255, 255);

class BannerTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        form->Timer2->SetEnabled(false);  // the test ticks by hand
        FileLoaded = true;
        BannerText = "WAV /music/Wanda.wav";
        band = QRect(0, kBannerTop, form->width(), QFontMetrics(form->font()).height());
    }

    void TickTo(int x) {
        BannerX = x - 1;
        Tick();
    }
    void Tick() {
        form->Timer2Timer();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // What the screen shows of the window.
    QImage Screen() const {
        return form->screen()
            ->grabWindow(form->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Columns of the window holding anything but the window colour.
    static std::vector<int> InkColumns(const QImage& shot, const QRect& area) {
        std::vector<int> columns;
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if ((shot.pixel(x, y) & RGB_MASK) != (kAqua & RGB_MASK)) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }
    // The text as the window's font draws it, opaque on the window colour.
    QImage Reference(const QString& text) const {
        const QFontMetrics metrics(form->font());
        QImage image(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
        image.fill(kAqua);
        QPainter painter(&image);
        painter.setFont(form->font());
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
        return image;
    }
    // True when the screen shows exactly the reference with its left edge at
    // x (clipped to the window) and the window colour elsewhere in the band.
    ::testing::AssertionResult ShowsTextAt(const QImage& shot, const QString& text, int x) {
        const QImage reference = Reference(text);
        for (int y = 0; y < band.height(); ++y) {
            for (int column = 0; column < form->width(); ++column) {
                const int inText = column - x;
                const QRgb expected =
                    inText >= 0 && inText < reference.width() ? reference.pixel(inText, y) : kAqua;
                if ((shot.pixel(column, band.top() + y) & RGB_MASK) != (expected & RGB_MASK)) {
                    return ::testing::AssertionFailure()
                           << "pixel " << column << "," << band.top() + y << " differs";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    // After a map or an uncovering the X server and the window repaint in
    // their own time; a loaded machine needs a moment before the screen is judged.
    ::testing::AssertionResult ShowsTextSoonAt(const QString& text, int x) {
        ::testing::AssertionResult shows = ShowsTextAt(Screen(), text, x);
        for (int i = 0; i < 50 && !shows; ++i) {
            QTest::qWait(20);
            shows = ShowsTextAt(Screen(), text, x);
        }
        return shows;
    }

    QRect band;
};

TEST_F(BannerTest, DrawsNothingBeforeAFileIsLoaded) {
    FileLoaded = false;
    TickTo(50);
    EXPECT_TRUE(InkColumns(Screen(), band).empty());
}

TEST_F(BannerTest, ShowsTheTextAtBannerXInTheWindowFont) {
    TickTo(100);
    EXPECT_EQ(BannerX, 100);
    EXPECT_TRUE(ShowsTextAt(Screen(), QString::fromStdString(BannerText), 100));
}

TEST_F(BannerTest, LeavesNoStreakBehindTheMovingText) {
    TickTo(100);
    for (int i = 0; i < 30; ++i) {
        Tick();
    }
    EXPECT_EQ(BannerX, 130);
    EXPECT_TRUE(ShowsTextAt(Screen(), QString::fromStdString(BannerText), 130));
}

TEST_F(BannerTest, TicksBeforeTheWindowPaintsStillLandRight) {
    TickTo(60);
    for (int i = 0; i < 5; ++i) {
        form->Timer2Timer();
    }
    QApplication::processEvents();
    EXPECT_TRUE(ShowsTextAt(Screen(), QString::fromStdString(BannerText), 65));
}

TEST_F(BannerTest, ARepaintKeepsTheTextWhereItStands) {
    TickTo(20);
    Tick();
    form->repaint();
    QApplication::processEvents();
    EXPECT_TRUE(ShowsTextAt(Screen(), QString::fromStdString(BannerText), 21));
    form->hide();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(ShowsTextSoonAt(QString::fromStdString(BannerText), 21));
}

TEST_F(BannerTest, UncoveredTheTextStandsWhereItIsAndNowhereElse) {
    TickTo(100);
    for (int i = 0; i < 30; ++i) {
        Tick();
    }
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    cover.setGeometry(QRect(form->mapToGlobal(band.topLeft()), band.size()));
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    cover.hide();
    EXPECT_TRUE(ShowsTextSoonAt(QString::fromStdString(BannerText), 130));
}

TEST_F(BannerTest, ANewTextLeavesNothingOfTheOldOne) {
    TickTo(10);
    BannerText = "ii";
    TickTo(200);
    EXPECT_TRUE(ShowsTextAt(Screen(), QStringLiteral("ii"), 200));
}

TEST_F(BannerTest, IsClippedAtBothEdgesOfTheClientArea) {
    for (const int x : {-40, -1, 0, 300, 363, 364, 550}) {
        TickTo(x);
        Tick();
        EXPECT_TRUE(ShowsTextAt(Screen(), QString::fromStdString(BannerText), x + 1)) << x;
    }
}

TEST_F(BannerTest, WrapsFromTheLastPositionToTheStart) {
    TickTo(550);
    Tick();
    EXPECT_EQ(BannerX, kBannerStartX);
    EXPECT_TRUE(InkColumns(Screen(), band).empty());
}

}  // namespace
}  // namespace zorvel::testing
