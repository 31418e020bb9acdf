#include "Unit1.h"

#include <QCoreApplication>

#include "Banner.h"
#include "PositionFollow.h"
#include "Transport.h"
#include "toolkit/TComponent.h"
#include "ui_Unit1.h"

namespace zorvel {

TForm1::TForm1(AudioSinkFactory audioSink) {
    Ui::Form1 description;
    description.setupUi(this);
    ApplyDescription();

    SpeedButton1 = description.SpeedButton1;
    SpeedButton2 = description.SpeedButton2;
    SpeedButton3 = description.SpeedButton3;
    SpeedButton4 = description.SpeedButton4;
    SpeedButton5 = description.SpeedButton5;
    Panel1 = description.Panel1;
    tb = description.tb;

    // Not opened here: the device opens only when OPEN asks.
    mp = CreateComponent<TMediaPlayer>(*this, std::move(audioSink));
    mp->SetDisplay(Panel1);
    // A device call that hangs (a sound server that stopped answering) holds
    // only the clicks back: the window goes on painting and ticking.
    mp->SetWhileWaiting(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // GStreamer starts on a thread of its own once the window stands painted:
    // with a new registry it scans its plugins first, and the first OPEN
    // would otherwise leave the window unpainted meanwhile.
    OnFirstPaint = [this] { mp->GetReady(); };
    od = CreateComponent<TOpenDialog>(*this, this);
    od->SetFilter(property("od.Filter").toString());
    Timer1 = new TTimer(this);
    Timer1->SetInterval(property("Timer1.Interval").toInt());
    Timer2 = new TTimer(this);
    Timer2->SetInterval(property("Timer2.Interval").toInt());

    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
    SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
    SpeedButton4->OnClick = [this] { SpeedButton4Click(); };
    SpeedButton5->OnClick = [this] { SpeedButton5Click(); };
    tb->Bar().OnChange = [this] { m9(); };
    Timer1->OnTimer = [this] { Timer1Timer(); };
    Timer2->OnTimer = [this] { Timer2Timer(); };
}

void TForm1::SpeedButton1Click() {
    PlayCommand(*mp);
}

void TForm1::SpeedButton2Click() {
    PauseCommand(*mp);
}

void TForm1::SpeedButton3Click() {
    StopCommand(*mp, tb->Bar());
}

void TForm1::SpeedButton4Click() {
    OpenCommand(*od, *mp, tb->Bar());
}

void TForm1::SpeedButton5Click() {
    ExitCommand(*this);
}

void TForm1::Timer1Timer() {
    PositionTick(*mp, tb->Bar());
}

void TForm1::Timer2Timer() {
    BannerTick(Canvas());
}

void TForm1::m9() {
    SeekHandler(*mp, tb->Bar());
}

}  // namespace zorvel
