#pragma once

#include <QWidget>

#include "VideoDisplay.h"

namespace zorvel {

// A plain panel; the main window's one is hidden and is the media device's
// display, where a video picture would go.
class TPanel final : public QWidget, public VideoDisplay {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace zorvel
