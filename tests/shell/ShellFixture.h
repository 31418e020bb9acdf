#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "PlayerState.h"
#include "Unit1.h"

namespace zorvel::testing {

// Runs `action` on the next modal widget (dialog or error box) once it is
// shown, from a timer, so it runs inside that widget's own modal loop. The
// action must close the widget. Only widgets of `kind` count. Gives up
// after `limitMs`.
class ModalWatcher {
public:
    using Action = std::function<void(QWidget&)>;
    explicit ModalWatcher(Action action, const char* kind = "QWidget", int limitMs = 10000);
    bool Seen() const { return seen_; }

private:
    void Poll();

    Action action_;
    const char* kind_;
    QTimer poll_;
    int remainingPolls_;
    bool seen_ = false;
};

// One of the window's six controls that carry a hint, as the window's own
// tables state them.
struct HintedControl {
    const char* name;
    friend void PrintTo(const HintedControl& c, std::ostream* os) { *os << c.name; }
    const char* hint;  // UTF-8
    bool isSeekBar;
    std::function<QWidget*(TForm1&)> control;
};

inline const HintedControl kHintedControls[] = {
    {"Play", "PLAY", false, [](TForm1& f) -> QWidget* { return f.SpeedButton1; }},
    {"Pause", "PAUSE", false, [](TForm1& f) -> QWidget* { return f.SpeedButton2; }},
    {"Stop", "STOP", false, [](TForm1& f) -> QWidget* { return f.SpeedButton3; }},
    {"Open", "OPEN", false, [](TForm1& f) -> QWidget* { return f.SpeedButton4; }},
    {"Exit", "EXIT", false, [](TForm1& f) -> QWidget* { return f.SpeedButton5; }},
    {"SeekBar", "ПОИСК", true, [](TForm1& f) -> QWidget* { return f.tb; }},
};

inline std::string HintedControlName(const ::testing::TestParamInfo<HintedControl>& info) {
    return info.param.name;
}

// A fresh main window, shown, over a fresh player state.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void MakeForm(AudioSinkFactory audioSink = {});

    std::unique_ptr<TForm1> form;
};

// The text and caption of an error box, captured as it was shown.
struct ShownBox {
    QString caption;
    QString text;
    bool critical = false;
};
ShownBox ReadBox(QWidget& widget);

}  // namespace zorvel::testing
