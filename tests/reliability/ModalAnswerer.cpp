#include "ModalAnswerer.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <utility>

namespace zorvel::reliability {

namespace {
constexpr int kPollMs = 2;
}

ModalAnswerer::ModalAnswerer() {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
}

void ModalAnswerer::AnswerNextDialog(std::optional<std::string> name) {
    answers_.push_back(std::move(name));
}

std::vector<std::string> ModalAnswerer::TakeBoxes() {
    return std::exchange(boxes_, {});
}

int ModalAnswerer::TakeRefusedNames() {
    return std::exchange(refusedNames_, 0);
}

int ModalAnswerer::TakeUnexpectedDialogs() {
    return std::exchange(unexpectedDialogs_, 0);
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        return;
    }
    // Answer once per window; the modal loop may deliver ticks first.
    poll_.stop();
    if (WhileModal) {
        WhileModal(modal->inherits("QFileDialog"));
    }
    if (modal->inherits("QMessageBox")) {
        AnswerBox(*modal);
    } else if (modal->inherits("QFileDialog")) {
        AnswerDialog(*modal);
    } else {
        static_cast<QDialog*>(modal)->reject();
    }
    poll_.start();
}

void ModalAnswerer::AnswerBox(QWidget& box) {
    auto& message = static_cast<QMessageBox&>(box);
    boxes_.push_back(message.text().toLocal8Bit().toStdString());
    message.accept();
}

void ModalAnswerer::AnswerDialog(QWidget& widget) {
    auto& dialog = static_cast<QFileDialog&>(widget);
    if (answers_.empty()) {
        ++unexpectedDialogs_;
        dialog.reject();
        return;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) {
        dialog.reject();
        return;
    }
    // Chosen, and typed into the name box as a user does (ChooseFile in the
    // shell tests tells why both).
    const QString path = QFile::decodeName(QByteArray::fromStdString(*answer));
    dialog.selectFile(path);
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog&>(dialog).accept();
    if (dialog.isVisible()) {
        // It would not take the name (a folder opens instead, say).
        ++refusedNames_;
        dialog.reject();
    }
}

}  // namespace zorvel::reliability
