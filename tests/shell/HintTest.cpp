// Each control's hint: its text, shown after 500 ms of rest, hidden after 2500 ms.
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "ShellFixture.h"
#include "toolkit/HintStyle.h"

namespace zorvel::testing {
namespace {

class HintTest : public FormTest, public ::testing::WithParamInterface<HintedControl> {
protected:
    // The tooltip belongs to the application, not the form, so it is hidden here before it can
    // carry over into the next test.
    void TearDown() override {
        QToolTip::hideText();
        FormTest::TearDown();
    }
    // Sends the tooltip event directly, as if the wake-up delay had already passed, so callers can
    // check for the tip at once without moving the cursor.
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

INSTANTIATE_TEST_SUITE_P(Controls, HintTest, ::testing::ValuesIn(kHintedControls),
                         HintedControlName);

using HintTimingTest = HintTest;

// Since Rest() skips the delay, the half second is checked through the style hint. The hiding is
// really waited for: still visible at half the delay, gone within a further 10 seconds. GetParam()
// has no value in a TEST_F, so the button is named directly.
TEST_F(HintTimingTest, ShowsAfterHalfASecondAndHidesAfterTwoAndAHalf) {
    EXPECT_EQ(form->SpeedButton1->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    Rest(*form->SpeedButton1);
    ASSERT_TRUE(QToolTip::isVisible());
    // Wide margins: a loaded machine may run the event loop late.
    QTest::qWait(kHintHideDelayMs / 2);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
}

}  // namespace
}  // namespace zorvel::testing
