#pragma once

#include <QWidget>
#include <functional>

#include "TCanvas.h"
#include "Window.h"

namespace zorvel {

// A top-level window made from a stored description. The description's
// form-level settings that Qt has no property for are dynamic properties:
// "Left" and "Top" (frame position), "BorderIcons" (empty: no caption-bar
// buttons), and "Anchors" = "none" on a control that keeps its centre's
// proportional place when the window is resized.
class TForm : public QWidget, public Window {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    TCanvas& Canvas() { return canvas_; }

    // Runs once, from the event loop, after the window's first painting: for
    // work that should not hold up the window's appearance.
    std::function<void()> OnFirstPaint;
    // Closes the window; the main window's closing ends the program.
    void Close() override;

signals:
    void Closed();

protected:
    // Called once the description has been loaded into the window.
    void ApplyDescription();

    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyPosition();
    void ApplyBorderIcons();
    void ApplyAnchors();
    bool AsksForNoCaptionButtons() const;

    TCanvas canvas_;
    bool painted_ = false;
};

}  // namespace zorvel
