// What a screen reader is told of the window and its controls: the window is
// a window (a frame), each control is named after its hint, and the seek
// bar's value is in seconds; setting it, or Increase and Decrease, moves the
// bar as the user does, through the seek handler.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "AccessibleSweep.h"
#include "ShellFixture.h"
#include "TApplication.h"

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

// A value set while a handler runs (an OPEN that waits for the device) is
// held until it ends, and then meets the range that handler left.
TEST_F(SeekBarValueTest, AValueSetDuringAHandlerMeetsTheRangeItLeft) {
    form->Timer1->SetEnabled(false);
    std::vector<std::int32_t> sought;
    form->tb->Bar().OnChange = [&] { sought.push_back(form->tb->Bar().Position()); };
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->tb);
    ASSERT_NE(bar, nullptr);
    TApplication::Instance().RunHandler([&] {
        bar->valueInterface()->setCurrentValue(50.0);
        EXPECT_TRUE(sought.empty());
        UpdatingBar = true;
        form->tb->Bar().SetMax(90500);
        UpdatingBar = false;
    });
    EXPECT_EQ(sought, std::vector<std::int32_t>{50000});
    EXPECT_EQ(form->tb->value(), 50000);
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

// Asks for every interface under `iface`, as a screen reader walking the
// tree does; how many there were.
int Walk(QAccessibleInterface* iface, int depth = 0) {
    if (iface == nullptr || depth > 12) {
        return 0;
    }
    int seen = 1;
    for (int i = 0; i < iface->childCount(); ++i) {
        seen += Walk(iface->child(i), depth + 1);
    }
    return seen;
}

QString FolderOf(const QTemporaryDir& root, const QString& name, const QStringList& files) {
    const QString folder = root.filePath(name);
    QDir().mkpath(folder);
    for (const QString& file : files) {
        QFile(folder + QLatin1Char('/') + file).open(QIODevice::WriteOnly);
    }
    return folder;
}

using OpenDialogAccessibleTest = FormTest;

// The open dialog walked by a screen reader, through a change of folder
// (its file list's rows go) and its end: nothing it showed stays behind in
// Qt's cache as an invalid interface (the AT-SPI bridge answers those
// "Accessible invalid").
TEST_F(OpenDialogAccessibleTest, LeavesNoInvalidInterfacesBehind) {
    QTemporaryDir root;
    const QString first = FolderOf(root, QStringLiteral("a"), {"a1.mp3", "a2.mp3", "a3.mp3"});
    const QString second = FolderOf(root, QStringLiteral("b"), {"b1.mp3"});
    const AccessibleSweep since;
    int walked = 0;
    int invalidWhileOpen = -1;
    ModalWatcher watcher(
        [&](QWidget& modal) {
            auto& dialog = static_cast<QFileDialog&>(modal);
            auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            dialog.setDirectory(first);
            // Walked once the first folder's files are listed, then in the
            // other folder, then with a filter that hides every file.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return list->model()->rowCount(list->rootIndex()) == 3; }, 5000));
            walked += Walk(QAccessible::queryAccessibleInterface(&dialog));
            dialog.setDirectory(second);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return list->model()->rowCount(list->rootIndex()) == 1; }, 5000));
            walked += Walk(QAccessible::queryAccessibleInterface(&dialog));
            dialog.setNameFilter(QStringLiteral("*.none"));
            QTest::qWait(200);
            invalidWhileOpen = since.CountInvalid();
            walked += Walk(QAccessible::queryAccessibleInterface(&dialog));
            dialog.reject();
        },
        "QFileDialog");
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_GT(walked, 50);
    EXPECT_EQ(invalidWhileOpen, 0);
    EXPECT_EQ(since.CountInvalid(), 0);
}

// Why AccessibleSweep is there: Qt's tree view makes a new interface for a
// cell each time it is asked for one and leaves them in the cache once its
// view is gone. Once this fails, Qt keeps them with the tree and deletes
// them with it, and AccessibleSweep can go.
TEST(QtTreeViewTest, TreeViewCellsOutliveTheirView) {
    QStandardItemModel model(3, 2);
    auto view = std::make_unique<QTreeView>();
    view->setModel(&model);
    view->doItemsLayout();
    AccessibleSweep since;
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree->child(0), tree->child(0));
    Walk(tree);
    view.reset();
    EXPECT_GT(since.CountInvalid(), 0);
}

}  // namespace
}  // namespace zorvel::testing
