// What a screen reader is told of the window's controls: each is named after
// its hint, and the seek bar's value is in seconds.
#include <QAccessible>
#include <QAccessibleValueInterface>

#include "ShellFixture.h"

namespace zorvel::testing {
namespace {

struct NamedControl {
    const char* name;
    friend void PrintTo(const NamedControl& c, std::ostream* os) { *os << c.name; }
    const char* hint;  // UTF-8
    QAccessible::Role role;
    std::function<QWidget*(TForm1&)> control;
};

class AccessibleNameTest : public FormTest, public ::testing::WithParamInterface<NamedControl> {};

TEST_P(AccessibleNameTest, IsItsHint) {
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(GetParam().control(*form));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(GetParam().hint));
    EXPECT_EQ(control->role(), GetParam().role);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibleNameTest,
    ::testing::Values(
        NamedControl{"Play", "PLAY", QAccessible::Button, [](TForm1& f) { return f.SpeedButton1; }},
        NamedControl{"Pause", "PAUSE", QAccessible::Button,
                     [](TForm1& f) { return f.SpeedButton2; }},
        NamedControl{"Stop", "STOP", QAccessible::Button, [](TForm1& f) { return f.SpeedButton3; }},
        NamedControl{"Open", "OPEN", QAccessible::Button, [](TForm1& f) { return f.SpeedButton4; }},
        NamedControl{"Exit", "EXIT", QAccessible::Button, [](TForm1& f) { return f.SpeedButton5; }},
        NamedControl{"SeekBar", "ПОИСК", QAccessible::Slider, [](TForm1& f) { return f.tb; }}),
    [](const auto& row) { return std::string(row.param.name); });

using SeekBarValueTest = FormTest;

TEST_F(SeekBarValueTest, IsInSecondsAndFollowsTheBar) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->tb);
    ASSERT_NE(bar, nullptr);
    QAccessibleValueInterface* value = bar->valueInterface();
    ASSERT_NE(value, nullptr);
    // The designed start: 0 to 1 ms.
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 0.001);

    form->tb->Bar().OnChange = nullptr;  // no file: the seek handler would fail
    form->tb->Bar().SetMax(90500);
    form->tb->Bar().SetPosition(12500);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 90.5);
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.001);
    EXPECT_EQ(bar->text(QAccessible::Value), QStringLiteral("12.5"));

    // A screen reader cannot move the bar behind the player's back.
    value->setCurrentValue(3.0);
    EXPECT_EQ(form->tb->Bar().Position(), 12500);
    EXPECT_EQ(form->tb->value(), 12500);
}

}  // namespace
}  // namespace zorvel::testing
