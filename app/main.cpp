#include "app/FileArgument.h"
#include "app/Havenlist01.h"
#include "app/Havenlist02.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/havenlist.svg")));
    application.setDesktopFileName(QStringLiteral("org.example.Havenlist"));
    application.setApplicationVersion(QStringLiteral(HAVENLIST_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps a list of web addresses, each with a remark."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("Collection file to open: a path or a file:// URI."),
        QStringLiteral("[FILE]"));
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (!parsed || parser.positionalArguments().size() > 1) {
        const QString error =
            parsed ? QStringLiteral("Only one FILE can be opened.") : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(parser.helpText()));
        return 1;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(); // exits
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion(); // exits

    TForm1 mainWindow;
    // Created at start-up and kept hidden for the whole run.
    TForm2 aboutBox(&mainWindow);
    Form2 = &aboutBox;

    mainWindow.show();
    if (!parser.positionalArguments().isEmpty()) {
        // Opened once the window is up, so that a box about the file stands over it.
        const QString path = pathOfFileArgument(parser.positionalArguments().constFirst());
        QMetaObject::invokeMethod(
            &mainWindow, [&mainWindow, path] { mainWindow.openFile(path); }, Qt::QueuedConnection);
    }
    const int status = application.exec();
    Form2 = nullptr;
    return status;
}
