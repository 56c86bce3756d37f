#include "app/FileArgument.h"
#include "app/Havenlist01.h"
#include "app/Havenlist02.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kSettleMs = 200;

// Runs `then` once, from the event loop, shortly after the window's first expose has been
// handled, that is, once the window has been painted for the first time. The pause leaves the
// processor to the window system while it puts that first frame on the screen.
class AfterFirstExpose final : public QObject {
public:
    AfterFirstExpose(QWindow* window, std::function<void()> then) : then_(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !queued_) {
            queued_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(kSettleMs, this, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
    bool queued_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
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

    // The windows ask for "MS Sans Serif", a face few systems have. Where it is missing it stands
    // for the desktop's own interface font, which Qt has already looked up, rather than for what
    // a search through every installed face would find, a search that costs the first paint.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QApplication::font().family());
    TForm1 mainWindow;
    mainWindow.show();

    // What the first paint does not show comes after it: the window icon, which the window
    // system takes as the icon drawn at several sizes, and the About box, kept hidden for the
    // whole run, whose labels' fonts would hold up the window's first appearance.
    std::unique_ptr<TForm2> aboutBox;
    AfterFirstExpose afterFirstPaint(mainWindow.windowHandle(), [&aboutBox, &mainWindow] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/havenlist.svg")));
        aboutBox = std::make_unique<TForm2>(&mainWindow);
        Form2 = aboutBox.get();
    });
    if (!parser.positionalArguments().isEmpty()) {
        // Opened once the window is up, so that a box about the file stands over it.
        const QString path =
            pathOfFileArgument(parser.positionalArguments().constFirst(), argc, argv);
        QMetaObject::invokeMethod(
            &mainWindow, [&mainWindow, path] { mainWindow.openFile(path); }, Qt::QueuedConnection);
    }
    const int status = application.exec();
    Form2 = nullptr;
    return status;
}
