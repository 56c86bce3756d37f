// The start-up floor: the least a Qt Widgets program does to put a main window with text on the
// screen: an empty main window with a menu bar of one menu, so that it loads fonts and draws text
// as any window with a menu must.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.resize(624, 226);
    window.show();
    return application.exec();
}
