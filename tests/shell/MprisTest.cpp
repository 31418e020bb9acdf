// The window as a media player on a private session bus (MPRIS): every
// method runs the window's own handler, errors and all, and the properties
// and signals follow the window.
#include <gst/gst.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>

#include "SignalRecorder.h"

#include "CaptureSink.h"
#include "ChooseFile.h"
#include "PrivateBus.h"
#include "ShellFixture.h"
#include "TestMedia.h"
#include "desktop/MprisService.h"

namespace zorvel::testing {
namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.zorvel");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The service answers on this same thread: every call waits with the event
// loop turning (QDBus::BlockWithGui).

// Every error box shown, each closed after a moment; how many stood at once.
class Boxes final : public QObject {
public:
    Boxes() { qApp->installEventFilter(this); }
    QStringList texts;
    int mostAtOnce = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            texts << box->text();
            mostAtOnce = std::max(mostAtOnce, ++standing_);
            QTimer::singleShot(300, box, [this, box] {
                --standing_;
                box->close();
            });
        }
        return false;
    }

private:
    int standing_ = 0;
};

class MprisTest : public FormTest {
protected:
    void SetUp() override {
        ResetPlayerState();
        MakeForm(sink.Factory());
        Serve();
    }
    void TearDown() override {
        service.reset();
        for (const QString& name : connections) {
            QDBusConnection::disconnectFromBus(name);
        }
        FormTest::TearDown();
    }

    QDBusConnection Connect() {
        static int made = 0;
        const QString name = QStringLiteral("zorvel-test-%1").arg(++made);
        connections << name;
        return QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), name);
    }
    void Serve() {
        service = std::make_unique<MprisService>(*form, Connect());
        ASSERT_EQ(service->Name(), kService);
        client = std::make_unique<QDBusConnection>(Connect());
        ASSERT_TRUE(client->connect(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"), &changes, SLOT(Record(QDBusMessage))));
        ASSERT_TRUE(client->connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), &seeks,
                                    SLOT(Record(QDBusMessage))));
    }

    QDBusMessage Send(const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        call.setArguments(arguments);
        return client->call(call, QDBus::BlockWithGui);
    }
    // The changes of PlaybackStatus signalled so far.
    QStringList StatusChanges() const {
        QStringList statuses;
        for (const QDBusMessage& message : changes.messages) {
            const QVariantMap changed = qdbus_cast<QVariantMap>(message.arguments().at(1));
            if (changed.contains(QStringLiteral("PlaybackStatus"))) {
                statuses << changed.value(QStringLiteral("PlaybackStatus")).toString();
            }
        }
        return statuses;
    }

    QVariant Get(const QString& interface, const char* name) {
        const QDBusReply<QDBusVariant> reply =
            Send(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {interface, QLatin1String(name)});
        EXPECT_TRUE(reply.isValid()) << name << ": " << reply.error().message().toStdString();
        return reply.value().variant();
    }
    QVariantMap Metadata() {
        return qdbus_cast<QVariantMap>(Get(kPlayer, "Metadata").value<QDBusArgument>());
    }
    void Call(const char* method, const QVariantList& arguments = {}) {
        const QDBusMessage reply = Send(kPlayer, QLatin1String(method), arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method << ": " << reply.errorMessage().toStdString();
    }
    void Open(const std::string& file) {
        ChooseFile choose(file);
        QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
        ASSERT_TRUE(choose.Seen());
        ASSERT_TRUE(FileLoaded);
    }

    PrivateBus bus;
    CaptureSink sink;
    QStringList connections;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<QDBusConnection> client;
    SignalRecorder changes;
    SignalRecorder seeks;
};

TEST_F(MprisTest, NamesThePlayerAndOffersNoTrackBeforeAFile) {
    EXPECT_EQ(Get(kRoot, "Identity").toString(), QStringLiteral("ZORVEL PLAYER"));
    EXPECT_EQ(Get(kRoot, "DesktopEntry").toString(), QStringLiteral("zorvel"));
    EXPECT_TRUE(Get(kRoot, "CanQuit").toBool());
    EXPECT_TRUE(Get(kRoot, "CanRaise").toBool());
    EXPECT_FALSE(Get(kRoot, "HasTrackList").toBool());
    EXPECT_TRUE(Get(kRoot, "SupportedUriSchemes").toStringList().isEmpty());
    EXPECT_TRUE(Get(kRoot, "SupportedMimeTypes").toStringList().isEmpty());
    EXPECT_EQ(Get(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Stopped"));
    for (const char* name :
         {"CanPlay", "CanPause", "CanSeek", "CanControl", "CanGoNext", "CanGoPrevious"}) {
        EXPECT_FALSE(Get(kPlayer, name).toBool()) << name;
    }
    EXPECT_EQ(Get(kPlayer, "Position").toLongLong(), 0);
    const QVariantMap metadata = Metadata();
    EXPECT_EQ(metadata.keys(), QStringList{QStringLiteral("mpris:trackid")});
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // Nothing to play: the handlers do nothing, as their clicks would.
    Boxes boxes;
    Call("Play");
    Call("PlayPause");
    Call("Next");
    Call("Previous");
    Call("Seek", {qlonglong{1000000}});
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(form->mp->Mode(), MediaMode::NotOpen);
}

TEST_F(MprisTest, DrivesTheWindowAndSignalsWhatChanged) {
    const std::string file = TestMedia({MediaKind::Wav, 6});
    Open(file);
    const QVariantMap metadata = Metadata();
    const auto track = metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>();
    EXPECT_TRUE(track.path().startsWith(QStringLiteral("/org/zorvel/Track/")));
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 6000000);
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              QFileInfo(QString::fromStdString(file)).fileName());
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file://") + QString::fromStdString(file));
    EXPECT_TRUE(Get(kPlayer, "CanPlay").toBool());
    EXPECT_TRUE(Get(kPlayer, "CanSeek").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.messages.isEmpty(); }, 5000));
    const QVariantMap changed = qdbus_cast<QVariantMap>(changes.messages.last().arguments().at(1));
    EXPECT_TRUE(changed.contains(QStringLiteral("Metadata")));
    EXPECT_TRUE(changed.value(QStringLiteral("CanPlay")).toBool());

    const auto expectStatus = [&](const char* status, MediaMode mode) {
        SCOPED_TRACE(status);
        EXPECT_EQ(form->mp->Mode(), mode);
        EXPECT_EQ(Get(kPlayer, "PlaybackStatus").toString(), QLatin1String(status));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return StatusChanges().value(StatusChanges().size() - 1) == status; }, 5000));
    };
    Call("PlayPause");
    expectStatus("Playing", MediaMode::Playing);
    Call("PlayPause");
    expectStatus("Paused", MediaMode::Paused);
    Call("Play");
    expectStatus("Playing", MediaMode::Playing);

    // A move of the seek bar: stop, seek, play, and Seeked.
    Call("SetPosition", {QVariant::fromValue(track), qlonglong{3000000}});
    EXPECT_EQ(form->tb->Bar().Position(), 3000);
    EXPECT_EQ(form->tb->value(), 3000);
    EXPECT_NEAR(form->mp->Position(), 3000, 250);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seeks.messages.size() == 1; }, 5000));
    EXPECT_EQ(seeks.messages.last().arguments().at(0).toLongLong(), 3000000);
    EXPECT_NEAR(static_cast<double>(Get(kPlayer, "Position").toLongLong()), 3000000, 500000);

    Call("Seek", {qlonglong{1000000}});
    EXPECT_NEAR(form->tb->Bar().Position(), 4000, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seeks.messages.size() == 2; }, 5000));

    // Another track's id, or a place beyond the end: nothing, as the
    // interface asks.
    const std::int32_t before = form->tb->Bar().Position();
    Call("SetPosition",
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/other"))), qlonglong{1000000}});
    Call("SetPosition", {QVariant::fromValue(track), qlonglong{7000000}});
    EXPECT_NEAR(form->tb->Bar().Position(), before, 1100);
    EXPECT_EQ(seeks.messages.size(), 2);

    Call("Stop");
    expectStatus("Stopped", MediaMode::Stopped);
    EXPECT_EQ(form->tb->Bar().Position(), 0);
}

// The desktop learns of changes as the window's own position tick sees
// them: the device is asked nothing more than that tick asks and one read of
// its mode after it, however often the banner ticks.
TEST_F(MprisTest, AsksTheDeviceNoMoreOftenThanThePositionTick) {
    Open(TestMedia({MediaKind::Wav, 6}));
    Call("Play");
    ASSERT_EQ(form->mp->Mode(), MediaMode::Playing);
    const std::uint64_t before = form->mp->Calls();
    QTest::qWait(3000);
    // Three ticks a second apart: a position each, and a mode after each.
    EXPECT_LE(form->mp->Calls() - before, 8U);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return StatusChanges().value(StatusChanges().size() - 1) == "Playing"; }, 2000));
}

// An output whose first buffer takes `ms` to pass: an OPEN waits that long
// for its first picture of the stream, serving the window's events meanwhile.
AudioSinkFactory SlowFirstBuffer(int ms) {
    return [ms] {
        GstElement* bin = gst_parse_bin_from_description("identity name=slow ! fakesink sync=true",
                                                         TRUE, nullptr);
        GstElement* identity = gst_bin_get_by_name(GST_BIN(bin), "slow");
        GstPad* pad = gst_element_get_static_pad(identity, "sink");
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                g_usleep(static_cast<gulong>(GPOINTER_TO_INT(data)) * 1000);
                return GST_PAD_PROBE_REMOVE;
            },
            GINT_TO_POINTER(ms), nullptr);
        gst_object_unref(pad);
        gst_object_unref(identity);
        return bin;
    };
}

// A method asked while a handler waits (for the device or in the open
// dialog) is held until that handler has ended, then runs as a click would:
// never inside the device's call.
class MprisHeldTest : public MprisTest {
protected:
    void SetUp() override {
        ResetPlayerState();
        MakeForm(SlowFirstBuffer(1500));
        Serve();
    }
    // Play asked now; whether the answer came while the device was in a call,
    // and whether a file was loaded yet then.
    void AskPlay() {
        auto* watcher =
            new QDBusPendingCallWatcher(client->asyncCall(QDBusMessage::createMethodCall(
                                            kService, kPath, kPlayer, QStringLiteral("Play"))),
                                        &this_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [this](QDBusPendingCallWatcher* done) {
                             answered = true;
                             answeredInCall = form->mp->InCall();
                             loadedWhenAnswered = FileLoaded;
                             done->deleteLater();
                         });
    }
    QObject this_;
    bool answered = false;
    bool answeredInCall = false;
    bool loadedWhenAnswered = true;
};

TEST_F(MprisHeldTest, PlayAskedWhileOpenWaitsForTheDeviceRunsAfterIt) {
    const std::string file = TestMedia({MediaKind::Wav, 6});
    ChooseFile choose(file);
    // Once the dialog has gone the OPEN waits for the slow output.
    QTimer::singleShot(400, [this] { AskPlay(); });
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    ASSERT_TRUE(choose.Seen());
    ASSERT_TRUE(FileLoaded);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(answeredInCall);
    EXPECT_FALSE(loadedWhenAnswered);
    // It ran once the OPEN had ended, before the click's handler let go.
    EXPECT_EQ(form->mp->Mode(), MediaMode::Playing);
    EXPECT_TRUE(form->mp->LastError().empty()) << form->mp->LastError();
}

TEST_F(MprisHeldTest, PlayAskedWhileTheOpenDialogStandsRunsAfterIt) {
    const std::string file = TestMedia({MediaKind::Wav, 6});
    bool answeredUnderDialog = false;
    ModalWatcher dialogUp(
        [&](QWidget& dialog) {
            AskPlay();
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
            answeredUnderDialog = dialog.isVisible();
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(QString::fromStdString(file));
            static_cast<QDialog&>(dialog).accept();
        },
        "QFileDialog");
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
    ASSERT_TRUE(dialogUp.Seen());
    EXPECT_TRUE(answeredUnderDialog);
    EXPECT_FALSE(loadedWhenAnswered);
    ASSERT_TRUE(FileLoaded);
    EXPECT_EQ(form->mp->Mode(), MediaMode::Playing);
}

// The state a failed OPEN after a good one leaves: each method shows the
// device's error once, as a click does; one asked while a box stands waits
// for it, as a click would.
struct StaleCase {
    const char* method;
    friend void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.method; }
};

class MprisStaleTest : public MprisTest, public ::testing::WithParamInterface<StaleCase> {
protected:
    void SetUp() override {
        ResetPlayerState();
        FileLoaded = true;
        BannerText = "/music/a.mp3";
        MakeForm(sink.Factory());
        Serve();
    }
};

TEST_P(MprisStaleTest, ShowsNoMciDeviceOpenOnce) {
    Boxes boxes;
    QVariantList arguments;
    if (std::string(GetParam().method) == "SetPosition") {
        arguments = {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/zorvel/Track/1"))),
                     qlonglong{0}};
    } else if (std::string(GetParam().method) == "Seek") {
        arguments = {qlonglong{0}};
    }
    Call(GetParam().method, arguments);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("No MCI device open.")});
    EXPECT_FALSE(Seeking);
}

INSTANTIATE_TEST_SUITE_P(Methods, MprisStaleTest,
                         ::testing::Values(StaleCase{"Play"}, StaleCase{"Pause"},
                                           StaleCase{"PlayPause"}, StaleCase{"Stop"},
                                           StaleCase{"SetPosition"}, StaleCase{"Seek"}),
                         [](const auto& row) { return std::string(row.param.method); });

TEST_F(MprisStaleTest, AMethodAskedWhileABoxStandsRunsAfterIt) {
    Boxes boxes;
    // The second call comes while the first one's box stands.
    QTimer::singleShot(100, [&] {
        client->asyncCall(
            QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("Play")));
    });
    Call("Play");
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 2; }, 5000));
    EXPECT_EQ(boxes.mostAtOnce, 1);
}

TEST_F(MprisTest, QuitRunsExitAndRaiseShowsTheWindow) {
    form->hide();
    EXPECT_EQ(Send(kRoot, QStringLiteral("Raise"), {}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(form->isVisible());
    QSignalSpy closed(form.get(), &TForm::Closed);
    EXPECT_EQ(Send(kRoot, QStringLiteral("Quit"), {}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MprisTest, ASecondPlayerTakesAnInstanceNameAndNoBusIsNoHarm) {
    MprisService second(*form, Connect());
    EXPECT_EQ(second.Name(),
              kService + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid()));
    const MprisService none(
        *form, QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                             QStringLiteral("zorvel-test-none")));
    EXPECT_TRUE(none.Name().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("zorvel-test-none"));
}

}  // namespace
}  // namespace zorvel::testing
