#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "OpenDialog.h"

class QWidget;

namespace zorvel {

// The file-open dialog. Filter is a '|'-separated list of description and
// pattern pairs; the first pair is selected. The dialog starts with the
// previous name filled in and takes any name typed, existing or not.
class TOpenDialog final : public OpenDialog {
public:
    explicit TOpenDialog(QWidget* owner) : owner_(owner) {}

    void SetFilter(const QString& filter) { filter_ = filter; }
    const QString& Filter() const { return filter_; }

    bool Execute() override;
    std::string FileName() const override { return fileName_; }

    // The dialog's filter lines for Filter: "description (pattern)".
    static QStringList NameFilters(const QString& filter);

private:
    QWidget* owner_;
    QString filter_;
    std::string fileName_;
};

}  // namespace zorvel
