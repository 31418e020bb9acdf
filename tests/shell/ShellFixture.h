#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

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
