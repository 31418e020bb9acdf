// What a screen reader is told of the window and its controls: the window is
// a window (a frame), each control is named after its hint, and the seek
// bar's value is in seconds; setting it, or Increase and Decrease, moves the
// bar as the user does, through the seek handler.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLoggingCategory>
#include <QTest>

#include "ShellFixture.h"

namespace zorvel::testing {
namespace {

class AccessibleNameTest : public FormTest, public ::testing::WithParamInterface<HintedControl> {};

TEST_P(AccessibleNameTest, IsItsHint) {
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(GetParam().control(*form));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(GetParam().hint));
    EXPECT_EQ(control->role(), GetParam().isSeekBar ? QAccessible::Slider : QAccessible::Button);
}

INSTANTIATE_TEST_SUITE_P(Controls, AccessibleNameTest, ::testing::ValuesIn(kHintedControls),
                         HintedControlName);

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
}

TEST_F(SeekBarValueTest, ASetValueOrAPageActionMovesTheBarAsTheUserDoes) {
    form->Timer1->SetEnabled(false);
    UpdatingBar = true;
    form->tb->Bar().SetMax(90500);
    form->tb->Bar().SetPosition(12500);
    UpdatingBar = false;
    std::vector<std::int32_t> sought;
    form->tb->Bar().OnChange = [&] { sought.push_back(form->tb->Bar().Position()); };
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->tb);
    ASSERT_NE(bar, nullptr);
    bar->valueInterface()->setCurrentValue(3.0);
    EXPECT_EQ(form->tb->Bar().Position(), 3000);
    EXPECT_EQ(form->tb->value(), 3000);
    // Beyond the end: held at the end, as a drag there is.
    bar->valueInterface()->setCurrentValue(500.0);
    EXPECT_EQ(form->tb->value(), 90500);
    // The page keys' step, twice the smallest one.
    QAccessibleActionInterface* actions = bar->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(sought, (std::vector<std::int32_t>{3000, 90500, 90498, 90496, 90498}));
    EXPECT_EQ(form->tb->value(), 90498);
}

TEST_F(SeekBarValueTest, TheWindowIsAWindow) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("ZORVEL PLAYER"));
}

// With zorvel.workaround's debug lines on, naming the controls after their
// hints says so once however many controls and windows it names. (Once per
// process: ctest runs each test in a process of its own.)
QStringList workaroundLines;

void KeepWorkaroundLine(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QString::fromUtf8(context.category) == QStringLiteral("zorvel.workaround")) {
        workaroundLines << message;
    }
}

TEST(ToolkitWorkaroundLogTest, SaysOnceThatTheHintsNameTheControls) {
    QLoggingCategory::setFilterRules(QStringLiteral("zorvel.workaround.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(KeepWorkaroundLine);
    ResetPlayerState();
    for (int window = 0; window < 2; ++window) {
        TForm1 form;
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(workaroundLines,
              QStringList{QStringLiteral("workaround: accessible name from the hint (Qt gives a "
                                         "hint only as the description)")});
}

}  // namespace
}  // namespace zorvel::testing
