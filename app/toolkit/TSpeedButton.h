#pragma once

#include <QAbstractButton>
#include <functional>

#include "Glyph.h"

namespace zorvel {

// A raised push button with a picture and no text. It sinks while held
// down, its picture then one pixel right and down; it never takes the
// keyboard focus. Its hint shows as a tooltip.
class TSpeedButton final : public QAbstractButton {
    Q_OBJECT
    // Resource path of the 2-picture bitmap (normal, disabled).
    Q_PROPERTY(QString Glyph READ GlyphSource WRITE SetGlyph)

public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    QString GlyphSource() const { return glyphSource_; }
    void SetGlyph(const QString& source);

    std::function<void()> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString glyphSource_;
    zorvel::Glyph glyph_;
};

}  // namespace zorvel
