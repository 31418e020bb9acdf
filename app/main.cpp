#include <cstdio>

#include "PlayerState.h"
#include "Unit1.h"
#include "desktop/MprisService.h"
#include "platform/DisplayCheck.h"
#include "toolkit/TApplication.h"

int main(int argc, char** argv) {
    // With no display to show the window on, say so and end; where only a
    // later platform of Qt's list can show it, start on that one.
    const zorvel::DisplayChoice display = zorvel::ChooseDisplay(argc, argv);
    if (display.problem) {
        std::fprintf(stderr, "zorvel: %s\n", display.problem->c_str());
        return 1;
    }
    if (display.platform) {
        zorvel::UsePlatform(*display.platform, argc, argv);
    }
    // 1. The application object.
    zorvel::TApplication application(argc, argv);
    // 2. The main window from its description; its timers start here.
    auto* form = application.CreateForm<zorvel::TForm1>();
    {
        // The desktop's media keys and player controls reach the window
        // while it runs.
        const zorvel::MprisService mpris(*form, QDBusConnection::sessionBus());
        // 3. The event loop, until the main window closes.
        application.Run();
    }
    // 4. The window and its components go (the media device is closed, the
    //    timers stop), then the banner text.
    application.DestroyMainForm();
    zorvel::ReleaseBannerText();
    return 0;
}
