#include "ShellFixture.h"

#include <QMessageBox>

#include "DecoderPolicy.h"

namespace zorvel::testing {

namespace {
constexpr int kPollMs = 10;
}

ModalWatcher::ModalWatcher(Action action, const char* kind, int limitMs)
    : action_(std::move(action)), kind_(kind), remainingPolls_(limitMs / kPollMs) {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
}

void ModalWatcher::Poll() {
    if (--remainingPolls_ < 0) {
        poll_.stop();
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || !modal->inherits(kind_)) {
        return;
    }
    poll_.stop();
    seen_ = true;
    action_(*modal);
}

void FormTest::SetUp() {
    ResetPlayerState();
    MakeForm();
}

void FormTest::MakeForm(AudioSinkFactory audioSink) {
    form.reset();
    form = std::make_unique<TForm1>(std::move(audioSink));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The window starts the media layer once painted; waited for here, its
    // start (seconds under the sanitizers) holds up no timed wait of a test.
    InitMediaLayer();
}

void FormTest::TearDown() {
    form.reset();
    ResetPlayerState();
}

ShownBox ReadBox(QWidget& widget) {
    ShownBox box;
    box.caption = widget.windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(&widget)) {
        box.text = message->text();
        box.critical = message->icon() == QMessageBox::Critical;
    }
    return box;
}

}  // namespace zorvel::testing
