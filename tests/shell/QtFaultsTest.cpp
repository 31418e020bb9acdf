// Faults of Qt's that the toolkit works around, shown on plain Qt widgets
// with none of ours: each test fails once Qt mends its fault, and then the
// workaround it names can go.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zorvel::testing {
namespace {

// The 32-bit items of `window`'s _MOTIF_WM_HINTS, through Qt's own
// connection; empty when it has none.
std::vector<std::uint32_t> MotifHints(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const char* name = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    std::vector<std::uint32_t> items;
    if (atom == nullptr) {
        return items;
    }
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom->atom,
                         XCB_GET_PROPERTY_TYPE_ANY, 0, 5),
        nullptr);
    std::free(atom);
    if (property != nullptr && property->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(property));
        items.assign(data, data + xcb_get_property_value_length(property) / 4);
    }
    std::free(property);
    return items;
}

// RemoveCaptionButtons (app/toolkit/CaptionButtons.h): for a title without
// buttons Qt names the functions (move, resize) but no decorations at all.
TEST(QtFaultsTest, ATitleWithoutButtonsNamesNoDecorations) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "the Motif hints are X11's (QtFaultsOnAnXServer runs this)";
    }
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.resize(100, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::vector<std::uint32_t> hints = MotifHints(window);
    ASSERT_EQ(hints.size(), 5U);
    constexpr std::uint32_t kDecorationsGiven = 1U << 1U;
    EXPECT_EQ(hints[0] & kDecorationsGiven, 0U) << "Qt now names the decorations itself";
    EXPECT_EQ(hints[2], 0U) << "Qt now asks for a title and a border itself";
}

// NameAfterHint (app/toolkit/HintStyle.h): a control with no text of its own
// gets its hint as a description only, and no name a screen reader says.
TEST(QtFaultsTest, AHintIsOnlyADescription) {
    QToolButton button;
    button.setToolTip(QStringLiteral("PLAY"));
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->text(QAccessible::Name), QString()) << "Qt now names it after its hint";
    EXPECT_EQ(control->text(QAccessible::Description), QStringLiteral("PLAY"));
}

}  // namespace
}  // namespace zorvel::testing
