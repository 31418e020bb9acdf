// The yardstick for start-up time: the least Qt Widgets program that shows a
// window of the player's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication toolkit(argc, argv);
    QWidget window;
    window.resize(364, 109);
    window.show();
    return QApplication::exec();
}
