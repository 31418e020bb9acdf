#include "PlayerState.h"
#include "Unit1.h"
#include "toolkit/TApplication.h"

int main(int argc, char** argv) {
    // 1. The application object.
    zorvel::TApplication application(argc, argv);
    // 2. The main window from its description; its timers start here.
    application.CreateForm<zorvel::TForm1>();
    // 3. The event loop, until the main window closes.
    application.Run();
    // 4. The window and its components go (the media device is closed, the
    //    timers stop), then the banner text.
    application.DestroyMainForm();
    zorvel::ReleaseBannerText();
    return 0;
}
