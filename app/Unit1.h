#pragma once

#include "TMediaPlayer.h"
#include "toolkit/TForm.h"
#include "toolkit/TOpenDialog.h"
#include "toolkit/TPanel.h"
#include "toolkit/TSpeedButton.h"
#include "toolkit/TTimer.h"
#include "toolkit/TTrackBar.h"

namespace zorvel {

// The main window. Its layout and settings come from Unit1.ui; its eight
// handlers are the player core's.
class TForm1 final : public TForm {
    Q_OBJECT

public:
    // audioSink: where the media device sends its sound (empty: the desktop's).
    explicit TForm1(AudioSinkFactory audioSink = {});

    TMediaPlayer* mp;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton4;
    TOpenDialog* od;
    TPanel* Panel1;
    TSpeedButton* SpeedButton5;
    TTrackBar* tb;
    TTimer* Timer1;
    TTimer* Timer2;

    void SpeedButton1Click();  // PLAY
    void SpeedButton2Click();  // PAUSE
    void SpeedButton3Click();  // STOP
    void SpeedButton4Click();  // OPEN
    void SpeedButton5Click();  // EXIT
    void Timer1Timer();        // position tick
    void Timer2Timer();        // banner tick
    void m9();                 // seek handler
};

}  // namespace zorvel
