// Each control reaches its handler through the application, and an error
// that ends a handler is shown in the error box while the timers go on.
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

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
    friend void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }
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
        QTimer::singleShot(1000, &box, [&box, &bannerAtClose] {
            bannerAtClose = BannerX;
            Dismiss(box);
        });
    });
    GetParam().trigger(*form);
    ASSERT_TRUE(watcher.Seen());
    EXPECT_EQ(shown.caption, ExpectedCaption());
    EXPECT_EQ(shown.text, QStringLiteral("No MCI device open."));
    EXPECT_TRUE(shown.critical);
    EXPECT_GE(bannerAtClose - bannerAtShow, 1);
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

// Counts every error box shown, nested or not, and closes each once it has
// stood `upMs`: long enough for a slider's repeat to fire under it.
class EveryBox final : public QObject {
public:
    explicit EveryBox(int upMs) : upMs_(upMs) { qApp->installEventFilter(this); }
    int Shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            ++shown_;
            QTimer::singleShot(upMs_, box, [box] { box->close(); });
        }
        return false;
    }

private:
    int upMs_;
    int shown_ = 0;
};

TEST_F(HandlerTest, AnErrorBoxEndsChannelPaging) {
    // Only the user's scrolls may move the bar here.
    form->Timer1->SetEnabled(false);
    // The thumb mid-range, moved as the position tick moves it.
    UpdatingBar = true;
    form->tb->Bar().SetMax(6000);
    form->tb->Bar().SetPosition(3000);
    UpdatingBar = false;
    int notifications = 0;
    form->tb->Bar().OnChange = [&] {
        ++notifications;
        form->m9();
    };
    const QRect handle = form->tb->HandleRect();
    const QPoint channel(handle.right() + 40, handle.center().y());
    ASSERT_LT(channel.x(), form->tb->width());
    // The cursor stays over the channel, far from where the thumb could get.
    QCursor::setPos(form->tb->mapToGlobal(channel));
    EveryBox boxes(700);
    // The button comes up while the box has the input, so the bar never
    // sees it; the box alone must end the paging.
    QTest::mousePress(form->tb, Qt::LeftButton, Qt::NoModifier, channel);
    QTest::qWait(1500);
    EXPECT_EQ(boxes.Shown(), 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(form->tb->Bar().Position(), 3002);
    EXPECT_EQ(form->tb->value(), 3002);
    EXPECT_FALSE(Seeking);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The late release is nothing; the next click pages once more, one box.
    QTest::mouseRelease(form->tb, Qt::LeftButton, Qt::NoModifier, channel);
    QTest::mouseClick(form->tb, Qt::LeftButton, Qt::NoModifier, channel);
    QTest::qWait(1500);
    EXPECT_EQ(boxes.Shown(), 2);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(form->tb->Bar().Position(), 3004);
}

TEST_F(HandlerTest, TheBannerTickIsBoundToTimer2) {
    const std::int32_t start = BannerX;
    EXPECT_TRUE(QTest::qWaitFor([&] { return BannerX >= start + 2; }, 10000));
}

TEST_F(HandlerTest, ThePositionTickIsBoundToTimer1) {
    FileLoaded = false;  // the tick then leaves UpdatingBar set
    EXPECT_TRUE(QTest::qWaitFor([] { return UpdatingBar; }, 10000));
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
        QTimer::singleShot(1000, dialog, [dialog, &bannerAtClose] {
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
    EXPECT_GE(bannerAtClose - bannerAtShow, 1);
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
