#pragma once

#include <QAccessible>

namespace zorvel {

// Deletes the accessible interfaces that went invalid while it stood and
// that Qt leaves in its cache. Qt 6.4's tree view (QAccessibleTree, the open
// dialog's file list) makes a new interface each time a screen reader asks
// for one of its cells or column headers and never deletes them: once the
// folder's rows change or the dialog is gone they stay behind, invalid, and
// every later question about them is answered "Accessible invalid" (the
// AT-SPI bridge's qt.accessibility.atspi log) instead of "no such object".
// Later Qt keeps a tree's cells with the tree and deletes them with it; the
// shell test TreeViewCellsOutliveTheirView fails once this Qt does, and this
// can go. QT_LOGGING_RULES="zorvel.accessibility.debug=true" tells each
// sweep that deleted something.
class AccessibleSweep {
public:
    AccessibleSweep();
    ~AccessibleSweep() { Sweep(); }
    AccessibleSweep(const AccessibleSweep&) = delete;
    AccessibleSweep& operator=(const AccessibleSweep&) = delete;

    // Deletes every invalid interface registered since this was made; how many.
    int Sweep() noexcept;
    // How many of them there are now.
    int CountInvalid() const;

private:
    QAccessible::Id first_;
};

}  // namespace zorvel
