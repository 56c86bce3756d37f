// A drag source for the real-window drop test: a small window that, when pressed, drags what a
// browser or a file manager would, and prints what the drop target made of it ("copy",
// "ignore", ...). While the drag goes on it tells standard error "dragging" and, each time the
// window under the pointer answers, "offered ACTION", so a script can wait for those instead of
// sleeping. With "clipboard" it prints the clipboard's text instead.
//   drag_source link ADDRESS TITLE     a link out of a web page (text/x-moz-url and the rest)
//   drag_source links N                N links in one text/uri-list
//   drag_source file PATH              a file out of a file manager
//   drag_source uri URI                a file: URI as it is, as a file manager sends a name
//                                      that is not UTF-8 (each such byte percent-encoded)
//   drag_source clipboard
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

const char* actionName(Qt::DropAction action)
{
    return action == Qt::CopyAction   ? "copy"
           : action == Qt::MoveAction ? "move"
           : action == Qt::LinkAction ? "link"
                                      : "ignore";
}

class Source : public QLabel {
public:
    explicit Source(QMimeData* (*make)()) : QLabel(QStringLiteral("drag me")), make_(make)
    {
        setWindowTitle(QStringLiteral("drag source"));
        setMinimumSize(200, 100);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        drag->setMimeData(make_());
        connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            std::fprintf(stderr, "offered %s\n", actionName(action));
        });
        std::fprintf(stderr, "dragging\n");
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        std::printf("%s\n", actionName(action));
        std::fflush(stdout);
        // The target fetches the data after the drop, from this program: it must stay a while.
        QTimer::singleShot(2000, qApp, &QApplication::quit);
    }

private:
    QMimeData* (*make_)();
};

QStringList arguments;

QMimeData* browserLink()
{
    auto* data = new QMimeData;
    const QString address = arguments.at(2);
    const QString title = arguments.at(3);
    data->setData(QStringLiteral("text/x-moz-url"), utf16(address + u'\n' + title));
    data->setData(QStringLiteral("_NETSCAPE_URL"), (address + u'\n' + title).toUtf8());
    data->setData(QStringLiteral("text/uri-list"), (address + QStringLiteral("\r\n")).toUtf8());
    data->setData(QStringLiteral("text/html"),
                  QStringLiteral("<a href=\"%1\">%2</a>").arg(address, title).toUtf8());
    data->setText(address);
    return data;
}

QMimeData* uriList()
{
    auto* data = new QMimeData;
    QByteArray list;
    const int count = arguments.at(2).toInt();
    for (int i = 1; i <= count; ++i)
        list += "https://site" + QByteArray::number(i) + ".example/page\r\n";
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

QMimeData* managerFile()
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(arguments.at(2))});
    return data;
}

QMimeData* fileUri()
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), arguments.at(2).toLatin1() + "\r\n");
    return data;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    arguments = QApplication::arguments();
    const QString kind = arguments.value(1);
    if (kind == u"clipboard") {
        std::printf("%s\n", qPrintable(QGuiApplication::clipboard()->text()));
        return 0;
    }
    QMimeData* (*make)() = kind == u"link"    ? browserLink
                           : kind == u"links" ? uriList
                           : kind == u"uri"   ? fileUri
                                              : managerFile;
    Source source(make);
    source.move(0, 0);
    source.show();
    return app.exec();
}
