// Each control's hint: its text, shown after 500 ms of rest, hidden after 2500 ms.
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "ShellFixture.h"
#include "toolkit/HintStyle.h"

namespace zorvel::testing {
namespace {

struct HintCase {
    const char* name;
    const char* hint;  // UTF-8
    std::function<QWidget*(TForm1&)> control;
};

class HintTest : public FormTest, public ::testing::WithParamInterface<HintCase> {
protected:
    void TearDown() override {
        QToolTip::hideText();
        FormTest::TearDown();
    }
    static void Rest(QWidget& control) {
        const QPoint at = control.rect().center();
        QHelpEvent rest(QEvent::ToolTip, at, control.mapToGlobal(at));
        QApplication::sendEvent(&control, &rest);
    }
};

TEST_P(HintTest, ShowsItsOwnText) {
    QWidget* control = GetParam().control(*form);
    Rest(*control);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(GetParam().hint));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, HintTest,
    ::testing::Values(HintCase{"Play", "PLAY", [](TForm1& f) { return f.SpeedButton1; }},
                      HintCase{"Pause", "PAUSE", [](TForm1& f) { return f.SpeedButton2; }},
                      HintCase{"Stop", "STOP", [](TForm1& f) { return f.SpeedButton3; }},
                      HintCase{"Open", "OPEN", [](TForm1& f) { return f.SpeedButton4; }},
                      HintCase{"Exit", "EXIT", [](TForm1& f) { return f.SpeedButton5; }},
                      HintCase{"SeekBar", "ПОИСК", [](TForm1& f) { return f.tb; }}),
    [](const auto& row) { return std::string(row.param.name); });

using HintTimingTest = HintTest;

TEST_F(HintTimingTest, ShowsAfterHalfASecondAndHidesAfterTwoAndAHalf) {
    EXPECT_EQ(form->SpeedButton1->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    Rest(*form->SpeedButton1);
    ASSERT_TRUE(QToolTip::isVisible());
    QTest::qWait(kHintHideDelayMs - 700);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

}  // namespace
}  // namespace zorvel::testing
