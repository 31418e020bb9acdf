#pragma once

#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zorvel::reliability {

// Answers every modal window the program shows, from inside its own modal
// loop: an error box is read and closed; an open dialog gets the next
// scripted answer (a name to choose, or a cancel).
class ModalAnswerer {
public:
    ModalAnswerer();

    // The next open dialog chooses this name, or cancels when empty.
    void AnswerNextDialog(std::optional<std::string> name);
    // Runs inside each modal loop once, before its window is answered (the
    // timer ticks that a modal loop delivers); told whether it is a dialog.
    std::function<void(bool dialog)> WhileModal;

    // What happened since the last call, and forgets it.
    std::vector<std::string> TakeBoxes();
    // Dialogs that would not take their name (so they were cancelled), and
    // dialogs that came without a scripted answer.
    int TakeRefusedNames();
    int TakeUnexpectedDialogs();

private:
    void Poll();
    void AnswerBox(QWidget& box);
    void AnswerDialog(QWidget& dialog);

    QTimer poll_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<std::string> boxes_;
    int refusedNames_ = 0;
    int unexpectedDialogs_ = 0;
};

}  // namespace zorvel::reliability
