#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <string>

#include "ShellFixture.h"

namespace zorvel::testing {

// Chooses `path` in the next open dialog: chosen (selectFile), then typed
// into its name box as a user does; records the name it offered. selectFile
// alone leaves the box alone while it has the keyboard focus, and whether it
// has it yet when the watcher acts is a matter of timing (sooner once an
// earlier test has made the application active): when the folder's files
// were not listed yet, the dialog stood with no name in it. Typed alone,
// without the focus, the name joins the file selected before (the previous
// name) instead of replacing it, as the dialog deselects only for a box that
// has the focus. A dialog that does not take the name is cancelled: the test
// then fails instead of waiting.
class ChooseFile {
public:
    explicit ChooseFile(const std::string& path)
        : watcher_(
              [this, path](QWidget& modal) {
                  auto* dialog = qobject_cast<QFileDialog*>(&modal);
                  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                  offered_ = name->text();
                  dialog->selectFile(QString::fromStdString(path));
                  name->setText(QString::fromStdString(path));
                  static_cast<QDialog*>(dialog)->accept();
                  taken_ = !dialog->isVisible();
                  if (!taken_) {
                      dialog->reject();
                  }
              },
              "QFileDialog") {}
    // Whether a dialog came and took the name.
    bool Seen() const { return watcher_.Seen() && taken_; }
    const QString& Offered() const { return offered_; }

private:
    QString offered_;
    bool taken_ = false;
    // Declared after offered_, so the string its callback writes to is built before it and
    // destroyed after it.
    ModalWatcher watcher_;
};

}  // namespace zorvel::testing
