/*
 * Answers a modal QFileDialog by selecting a path and accepting it from the watcher's callback, so
 * an instance must exist before the click that opens the dialog.
 */
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <string>

#include "ShellFixture.h"

namespace zorvel::testing {

// Chooses `path` in the next open dialog; records the name it offered.
class ChooseFile {
public:
    explicit ChooseFile(const std::string& path)
        : watcher_(
              [this, path](QWidget& modal) {
                  auto* dialog = qobject_cast<QFileDialog*>(&modal);
                  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                  offered_ = name->text();
                  dialog->selectFile(QString::fromStdString(path));
                  // Called through QDialog because QFileDialog declares accept() protected; the
                  // call is virtual, so its override still runs.
                  static_cast<QDialog*>(dialog)->accept();
              },
              "QFileDialog") {}
    bool Seen() const { return watcher_.Seen(); }
    const QString& Offered() const { return offered_; }

private:
    QString offered_;
    // Declared after offered_, so the string its callback writes to is built before it and
    // destroyed after it.
    ModalWatcher watcher_;
};

}  // namespace zorvel::testing
