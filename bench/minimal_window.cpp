// The start-up floor: the least a Qt Widgets program does to put an empty main window on the
// screen.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(640, 480);
    window.show();
    return application.exec();
}
