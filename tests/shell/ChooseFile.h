#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <string>

#include "ShellFixture.h"

namespace zorvel::testing {

// Chooses `path` in the next open dialog as a user does: typed into its name
// box, then accepted; records the name it offered. QFileDialog::selectFile
// would leave the box alone while it has the keyboard focus, and whether it
// has it yet when the watcher acts is a matter of timing (sooner once an
// earlier test has made the application active), so the dialog could stay
// up with no name in it. A dialog that does not take the name is cancelled:
// the test then fails instead of waiting.
class ChooseFile {
public:
    explicit ChooseFile(const std::string& path)
        : watcher_(
              [this, path](QWidget& modal) {
                  auto* dialog = qobject_cast<QFileDialog*>(&modal);
                  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                  offered_ = name->text();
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
    ModalWatcher watcher_;
};

}  // namespace zorvel::testing
