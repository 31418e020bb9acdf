#pragma once

#include <QWidget>

namespace zorvel {

// A plain panel; the main window's one is hidden and stands for the place
// where a video picture would go.
class TPanel final : public QWidget {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr) : QWidget(parent) {}
};

}  // namespace zorvel
