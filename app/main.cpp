#include "app/FileArgument.h"
#include "app/Havenlist01.h"
#include "app/Havenlist02.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// The program's options. Parsing needs no application object, so --help, --version and a bad
// option are answered before the window system is reached, also where there is none.
void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Keeps a list of web addresses, each with a remark."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("Collection file to open: a path or a file:// URI. Without one, or when "
                       "it is empty, a new collection."),
        QStringLiteral("[FILE]"));
}

// Parses the arguments; false when they are not the program's. Qt's own options (-platform,
// -display...) count as unknown here: QApplication takes them out of the list it keeps.
bool parseOptions(QCommandLineParser& parser, const QStringList& arguments)
{
    return parser.parse(arguments) && parser.positionalArguments().size() <= 1;
}

int refuseOptions(const QCommandLineParser& parser)
{
    const QString error = parser.positionalArguments().size() > 1
                              ? QStringLiteral("Only one FILE can be opened.")
                              : parser.errorText();
    std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(parser.helpText()));
    return 1;
}

// Prints --help's or --version's text. A text that did not reach its place (a full disk, a
// closed pipe) is a failure, never a success.
int printText(const QString& text)
{
    errno = 0;
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, bytes.size(), stdout) == std::size_t(bytes.size()) &&
        std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "havenlist: standard output: %s\n", std::strerror(errno ? errno : EIO));
    return 1;
}

// --help, or --help-all, which Qt adds beside it (its list of Qt's own options needs the window
// system; without one the program's own list is all there is to show).
bool helpAsked(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
}

bool helpOrVersionAsked(const QCommandLineParser& parser)
{
    return helpAsked(parser) || parser.isSet(QStringLiteral("version"));
}

// What --help or --version asks for, as Qt would show it.
int answerHelpOrVersion(const QCommandLineParser& parser)
{
    if (helpAsked(parser))
        return printText(parser.helpText());
    return printText(QCoreApplication::applicationName() + QLatin1Char(' ') +
                     QCoreApplication::applicationVersion() + QLatin1Char('\n'));
}

// Whether Qt could find a window system: one named, or a display to connect to.
bool windowSystemNamed(const QStringList& arguments)
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           arguments.contains(QStringLiteral("-platform")) ||
           arguments.contains(QStringLiteral("--platform"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("havenlist"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HAVENLIST_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describeOptions(parser);
    bool parsed = parseOptions(parser, arguments);
    if (parsed && helpOrVersionAsked(parser)) {
        // Qt's help and version texts want an application object; a window-free one does.
        QCoreApplication terminalOnly(argc, argv);
        return answerHelpOrVersion(parser);
    }
    if (!parsed && !windowSystemNamed(arguments)) {
        // Nothing Qt could take out of the arguments: what is wrong is wrong for the program.
        QCoreApplication terminalOnly(argc, argv);
        return refuseOptions(parser);
    }

    QApplication application(argc, argv);
    application.setDesktopFileName(QStringLiteral("org.example.Havenlist"));
    if (!parsed) {
        // Perhaps Qt's own options, which the application has now taken out.
        parsed = parseOptions(parser, QCoreApplication::arguments());
        if (!parsed)
            return refuseOptions(parser);
        if (helpOrVersionAsked(parser))
            return answerHelpOrVersion(parser);
    }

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
    // An empty FILE, as an unset variable in a launcher gives, is no FILE.
    if (!parser.positionalArguments().value(0).isEmpty()) {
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
