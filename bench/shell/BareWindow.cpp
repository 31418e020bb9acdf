// The yardstick for start-up time and for the window's ticks: the least Qt
// Widgets program that shows a window of the player's size; with --tick-ms N
// it also runs a timer of N ms whose ticks do nothing.
// Usage: zorvel_bare_window [--tick-ms N]
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QApplication toolkit(argc, argv);
    QWidget window;
    window.resize(364, 109);
    window.show();
    QTimer tick;
    if (argc == 3 && std::strcmp(argv[1], "--tick-ms") == 0) {
        tick.start(std::atoi(argv[2]));
    }
    return QApplication::exec();
}
