// Each control reaches its handler through the application, and an error
// that ends a handler is shown in the error box while the timers go on.
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include "ApplicationTitle.h"
#include "ShellFixture.h"

namespace zorvel::testing {
namespace {

void Dismiss(QWidget& modal) {
    if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
        dialog->reject();
    } else {
        modal.close();
    }
}

QString ExpectedCaption() {
    return QString::fromStdString(
        ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
}

// The state a failed OPEN leaves: loaded, but the device is closed, so
// every handler that reaches the device fails with its error.
class HandlerTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        FileLoaded = true;
        BannerText = "/music/a.mp3";
        BannerX = 0;
    }
};

struct BindingCase {
    const char* name;
    std::function<void(TForm1&)> trigger;
};

class BindingTest : public HandlerTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTest, ReachesItsHandlerAndShowsItsErrorInTheBox) {
    ShownBox shown;
    std::int32_t bannerAtShow = 0;
    std::int32_t bannerAtClose = 0;
    ModalWatcher watcher([&](QWidget& box) {
        shown = ReadBox(box);
        bannerAtShow = BannerX;
        // The box stays up a while: the banner must go on moving under it.
        QTimer::singleShot(600, &box, [&box, &bannerAtClose] {
            bannerAtClose = BannerX;
            Dismiss(box);
        });
    });
    GetParam().trigger(*form);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(shown.caption, ExpectedCaption());
    EXPECT_EQ(shown.text, QStringLiteral("No MCI device open."));
    EXPECT_TRUE(shown.critical);
    EXPECT_GE(bannerAtClose - bannerAtShow, 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, BindingTest,
    ::testing::Values(
        BindingCase{"Play", [](TForm1& f) { QTest::mouseClick(f.SpeedButton1, Qt::LeftButton); }},
        BindingCase{"Pause", [](TForm1& f) { QTest::mouseClick(f.SpeedButton2, Qt::LeftButton); }},
        BindingCase{"Stop", [](TForm1& f) { QTest::mouseClick(f.SpeedButton3, Qt::LeftButton); }},
        BindingCase{"SeekBarKey",
                    [](TForm1& f) {
                        f.tb->setFocus();
                        QTest::keyClick(f.tb, Qt::Key_Right);
                    }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(HandlerTest, TheCaptionIsTheExecutablesTitle) {
    // This program's file name, cut at its first '.'.
    EXPECT_EQ(ExpectedCaption().compare(QStringLiteral("zorvel_shell_tests"), Qt::CaseInsensitive),
              0);
    EXPECT_EQ(ExpectedCaption().mid(1), QStringLiteral("orvel_shell_tests"));
}

TEST(OpenDialogFilterTest, PairsTheFilterStringCharacterForCharacter) {
    EXPECT_EQ(TOpenDialog::NameFilters(QStringLiteral("*.mp3 |*.mp3|*.wav| *.wav|*.avi|*.avi")),
              QStringList({QStringLiteral("*.mp3  (*.mp3)"), QStringLiteral("*.wav ( *.wav)"),
                           QStringLiteral("*.avi (*.avi)")}));
    EXPECT_EQ(TOpenDialog::NameFilters(QStringLiteral("a|*.a|dangling")),
              QStringList({QStringLiteral("a (*.a)")}));
}

TEST_F(HandlerTest, AnErrorBoxEndsADragInProgress) {
    // Only the user's scrolls may move the bar here.
    form->Timer1->SetEnabled(false);
    form->tb->Bar().SetMax(1);
    int notifications = 0;
    form->tb->Bar().OnChange = [&] {
        ++notifications;
        form->m9();
    };
    bool downUnderBox = true;
    ModalWatcher watcher([&](QWidget& box) {
        downUnderBox = form->tb->isSliderDown();
        Dismiss(box);
    });
    const QPoint grip = form->tb->HandleRect().center();
    QTest::mousePress(form->tb, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(form->tb, grip + QPoint(250, 0));
    ASSERT_TRUE(watcher.Seen());
    EXPECT_FALSE(downUnderBox);
    EXPECT_EQ(notifications, 1);
    // The button comes up after the box: the drag is over, nothing more.
    QTest::mouseMove(form->tb, grip + QPoint(10, 0));
    QTest::mouseRelease(form->tb, Qt::LeftButton, Qt::NoModifier, grip + QPoint(10, 0));
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(Seeking);
}

TEST_F(HandlerTest, TheBannerTickIsBoundToTimer2) {
    const std::int32_t start = BannerX;
    EXPECT_TRUE(QTest::qWaitFor([&] { return BannerX >= start + 2; }, 2000));
}

TEST_F(HandlerTest, ThePositionTickIsBoundToTimer1) {
    FileLoaded = false;  // the tick then leaves UpdatingBar set
    EXPECT_TRUE(QTest::qWaitFor([] { return UpdatingBar; }, 3000));
}

TEST_F(HandlerTest, OpenShowsTheDialogWithItsFiltersAndTimersTickUnderIt) {
    QStringList shown;
    QString selected;
    bool anyName = false;
    std::int32_t bannerAtShow = 0;
    std::int32_t bannerAtClose = 0;
    ModalWatcher watcher([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
        }
        selected = types->currentText();
        anyName = dialog->fileMode() == QFileDialog::AnyFile &&
                  dialog->acceptMode() == QFileDialog::AcceptOpen;
        bannerAtShow = BannerX;
        QTimer::singleShot(500, dialog, [dialog, &bannerAtClose] {
            bannerAtClose = BannerX;
            dialog->reject();
        });
    });
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    ASSERT_TRUE(watcher.Seen());
    // The list shows the descriptions, the first one selected.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].trimmed(), QStringLiteral("*.mp3"));
    EXPECT_EQ(shown[1].trimmed(), QStringLiteral("*.wav"));
    EXPECT_EQ(shown[2].trimmed(), QStringLiteral("*.avi"));
    EXPECT_EQ(selected, shown[0]);
    EXPECT_TRUE(anyName);
    EXPECT_GE(bannerAtClose - bannerAtShow, 2);
    // Cancelled: nothing changed.
    EXPECT_EQ(BannerText, "/music/a.mp3");
    EXPECT_EQ(form->tb->Bar().Max(), 1);
}

TEST_F(HandlerTest, OpenTakesAnyTypedNameAndShowsTheDevicesError) {
    const QString typed = QDir::temp().filePath(QStringLiteral("zorvel-no-such-file.mp3"));
    ShownBox shown;
    ModalWatcher dialogWatcher(
        [&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            dialog->setDirectory(QDir::temp());
            name->setText(QFileInfo(typed).fileName());
            static_cast<QDialog*>(dialog)->accept();
        },
        "QFileDialog");
    // The box comes once the dialog has gone.
    ModalWatcher boxWatcher(
        [&](QWidget& box) {
            shown = ReadBox(box);
            Dismiss(box);
        },
        "QMessageBox");
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    ASSERT_TRUE(dialogWatcher.Seen());
    ASSERT_TRUE(boxWatcher.Seen());
    EXPECT_EQ(form->od->FileName(), QFile::encodeName(typed).toStdString());
    EXPECT_FALSE(shown.text.isEmpty());
    EXPECT_EQ(shown.caption, ExpectedCaption());
    EXPECT_EQ(BannerText, "/music/a.mp3");  // a failed open changes nothing
}

}  // namespace
}  // namespace zorvel::testing
