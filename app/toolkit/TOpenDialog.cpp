#include "TOpenDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QTreeView>

#include "AccessibleSweep.h"

#include "ToolkitWorkaround.h"

namespace zorvel {
namespace {

// Rows of the file list that go (another folder's files, another filter)
// leave Qt's tree view's cells of them invalid: swept once the event loop
// is free again.
void SweepAfterRowChanges(QFileDialog& dialog, AccessibleSweep& sweep) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr || list->model() == nullptr) {
        return;
    }
    auto* later = new QTimer(&dialog);
    later->setSingleShot(true);
    later->setInterval(0);
    QObject::connect(later, &QTimer::timeout, [&sweep] { sweep.Sweep(); });
    const auto start = qOverload<>(&QTimer::start);
    QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, later, start);
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, later, start);
    QObject::connect(list->model(), &QAbstractItemModel::layoutChanged, later, start);
}

}  // namespace

QStringList TOpenDialog::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        lines << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    }
    return lines;
}

bool TOpenDialog::Execute() {
    // Made before the dialog, so that it sweeps once the dialog has gone.
    AccessibleSweep sweep;
    QFileDialog dialog(owner_);
    // Qt's own dialog: the desktop's native ones refuse names that do not
    // exist in open mode, by design (GTK's GtkFileChooserAction: "The file
    // chooser will only let the user pick an existing file"), and a name that
    // does not exist must reach the device for its own error. It can go once
    // OPEN no longer takes names that do not exist, or a native dialog that
    // takes them is the only one to serve.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NoteToolkitWorkaround("Qt's own file dialog", "a native one refuses names that do not exist");
    // The list shows each filter's description only, as written.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = NameFilters(filter_);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.first());
    }
    if (!fileName_.empty()) {
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(fileName_)));
    }
    SweepAfterRowChanges(dialog, sweep);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    fileName_ = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    return true;
}

}  // namespace zorvel
