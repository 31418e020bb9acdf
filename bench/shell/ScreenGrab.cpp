// Saves the whole X screen as a PNG: what a person sees, window frame and all.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QGuiApplication toolkit(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [x y width height]\n", argv[0]);
        return 2;
    }
    int box[4] = {0, 0, -1, -1};
    for (int i = 0; i < 4 && i + 2 < argc; ++i) {
        box[i] = std::atoi(argv[i + 2]);
    }
    const QPixmap screen =
        QGuiApplication::primaryScreen()->grabWindow(0, box[0], box[1], box[2], box[3]);
    return screen.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
