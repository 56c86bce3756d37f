#include "app/Havenlist01.h"
#include "app/Havenlist02.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/havenlist.svg")));
    application.setDesktopFileName(QStringLiteral("org.example.Havenlist"));

    TForm1 mainWindow;
    // Created at start-up and kept hidden for the whole run.
    TForm2 aboutBox(&mainWindow);
    Form2 = &aboutBox;

    mainWindow.show();
    const int status = application.exec();
    Form2 = nullptr;
    return status;
}
