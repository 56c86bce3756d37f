#include "app/Havenlist01.h"
#include "app/Havenlist02.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Runs `then` once, from the event loop, right after the window's first expose has been handled,
// that is, once the window has been painted for the first time.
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
            QTimer::singleShot(0, this, then_);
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
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/havenlist.svg")));
    application.setDesktopFileName(QStringLiteral("org.example.Havenlist"));

    TForm1 mainWindow;
    mainWindow.show();

    // Kept hidden for the whole run. Made once the main window is on the screen: nothing needs it
    // before, and its labels' fonts would hold up the window's first appearance.
    std::unique_ptr<TForm2> aboutBox;
    AfterFirstExpose makeAboutBox(mainWindow.windowHandle(), [&aboutBox, &mainWindow] {
        aboutBox = std::make_unique<TForm2>(&mainWindow);
        Form2 = aboutBox.get();
    });

    const int status = application.exec();
    Form2 = nullptr;
    return status;
}
