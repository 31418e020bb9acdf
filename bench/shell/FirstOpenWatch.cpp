// Times the player's first OPEN as a person sees it. Given the player's
// window (standing, no file open) and a file's path: clicks OPEN, types the
// path into the dialog, and from the Return that closes the dialog grabs the
// window every 10 ms for 1.5 s. Prints when the window first stood painted
// again (its buttons as before), when the banner first showed (the
// band above the bar changed, the buttons painted), and how long in all the
// window stood unpainted; keeps the grabs nearest 100, 200, 300 and 400 ms.
// Usage: zorvel_first_open_watch WINDOW_ID PATH OUT_PREFIX
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// In the window, from its description (app/Unit1.ui): PLAY, PAUSE and STOP
// (OPEN, under the pointer, may show it), and the band the banner scrolls in.
const QRect kButtons(112, 82, 71, 22);
const QRect kBanner(0, 0, 364, 52);
const QPoint kOpenButton(195, 93);

QImage Grab(WId window) {
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

int Run(const std::string& command) {
    return std::system(command.c_str());
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication toolkit(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WINDOW_ID PATH OUT_PREFIX\n", argv[0]);
        return 2;
    }
    const WId window = std::strtoul(argv[1], nullptr, 0);
    const std::string id = std::to_string(window);
    const std::string prefix = argv[3];
    const QImage before = Grab(window);
    if (before.isNull()) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    Run("xdotool mousemove --window " + id + " " + std::to_string(kOpenButton.x()) + " " +
        std::to_string(kOpenButton.y()) + " click 1");
    QThread::msleep(1500);
    Run("xdotool type --delay 2 '" + std::string(argv[2]) + "'");
    QThread::msleep(200);
    const Clock::time_point closed = Clock::now();
    Run("xdotool key Return");
    double painted = -1;
    double banner = -1;
    double unpainted = 0;
    double last = 0;
    int nextShot = 100;  // ms: grabs kept at 100, 200, 300 and 400
    while (MsSince(closed) < 1500) {
        const QImage frame = Grab(window);
        const double at = MsSince(closed);
        const bool buttons = frame.copy(kButtons) == before.copy(kButtons);
        if (!buttons) {
            unpainted += at - last;
        } else if (painted < 0) {
            painted = at;
        }
        if (buttons && banner < 0 && frame.copy(kBanner) != before.copy(kBanner)) {
            banner = at;
        }
        if (nextShot <= 400 && at >= nextShot) {
            frame.save(QString::fromStdString(prefix + "-" + std::to_string(nextShot) + "ms.png"));
            nextShot += 100;
        }
        last = at;
        QThread::msleep(10);
    }
    std::printf("painted %.0f ms, banner %.0f ms, unpainted %.0f ms (after the dialog's close)\n",
                painted, banner, unpainted);
    return 0;
}
