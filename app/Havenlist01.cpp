/*
 * Builds the main window and keeps its indicators in step with the collection. The constructor
 * creates the menus, toolbar, grid and bottom bar, ties the commands that write to a shared lock,
 * and ends with FormCreate, which sets the starting state. WebCount and Modified refer to values
 * inside the collection, so changing them does not repaint anything: the mark and show methods
 * carry the state to the count panel, and showFileName carries the name to the title. guarded
 * wraps a command so that an exception ends in an error box instead of leaving the event handler.
 */
#include "app/Havenlist01.h"

#include "app/FileNames.h"
#include "collection/CollectionReader.h"
#include "collection/Errors.h"
#include "widgets/CommandLock.h"
#include "widgets/ListingPrinter.h"
#include "widgets/MenuBarAccessKeys.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using havenlist::Confirmation;
using havenlist::Dialogs;
using havenlist::Panel;

TForm1* Form1 = nullptr;

namespace {

const QColor kCellColor(128, 128, 255);
// The count panel is teal while the collection is saved and lime while it has unsaved changes.
const QColor kTeal(0, 128, 128);
const QColor kLime(0, 255, 0);
// Stands for an empty stored path: CurFileName gives it out and setCurFileName turns it back into
// an empty one.
const QString kUntitled = QStringLiteral("Untitled");

Panel* makePanel(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* panel = new Panel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setCaption(caption);
    panel->setGeometry(geometry);
    panel->setColor(kCellColor);
    panel->setBevelOuter(Panel::Bevel::Raised);
    panel->setBevelInner(Panel::Bevel::Raised);
    // A Panel is not a button class, so assistive tools are told that it acts as one.
    panel->setAccessibleRole(QAccessible::Button);
    return panel;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    // Registers the icons when they are linked in from a static library; it has to run before
    // createToolBar loads them from ":/icons/".
    Q_INIT_RESOURCE(icons);
    setObjectName(QStringLiteral("Form1"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // The window has no menu of its own: Qt's would offer to hide the toolbar.
    setContextMenuPolicy(Qt::NoContextMenu);

    // The order matters: createCommandLock, further down, uses the actions, tool buttons, panels
    // and grid, so all of them must exist by then.
    createMenus();
    createToolBar();

    auto* client = new QWidget(this);
    client->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view works on the collection's own grid, not on a copy, which is why the destructor has
    // to delete it first.
    WebGrid1 = new havenlist::StringGrid(collection_.grid(), client);
    WebGrid1->setObjectName(QStringLiteral("WebGrid1"));
    layout->addWidget(WebGrid1, 1);
    createBottomBar();
    // createBottomBar made the panel a child of the window; it moves under the central widget here
    // so that the layout can place it below the grid.
    Panel2->setParent(client);
    layout->addWidget(Panel2);
    setCentralWidget(client);
    createCommandLock();
    // Files and links dragged from the desktop (Havenlist01Drops.cpp).
    setAcceptDrops(true);

    connect(WebGrid1, &havenlist::StringGrid::setEditText, this, &TForm1::WebGrid1SetEditText);
    // Logging off or shutting down asks the same question as closing the window.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // The session is ending: a long sort stops as its Cancel would, leaving the collection
        // as it was, and the question is asked of that.
        commandLock_->stopWork();
        // Stays true when the session manager allows no interaction, so the session end is then
        // not held up by a question nobody could answer.
        bool canClose = true;
        if (manager.allowsInteraction()) {
            FormCloseQuery(canClose);
            manager.release();
        }
        if (!canClose)
            manager.cancel();
    });

    OpenDialog1.filter = QStringLiteral("Havenlists|*.hvl|All Files|*.*");
    OpenDialog1.defaultExt = QStringLiteral("*.hvl");
    SaveDialog1.filter = QStringLiteral("Haven Lists|*.hvl|All Files|*.*");
    SaveDialog1.defaultExt = QStringLiteral("*.hvl");
    printer_ = std::make_unique<havenlist::ListingPrinter>();

    // The menu bar's height is added to the 201 pixels, so the menus must be filled before this.
    // With 24 for the toolbar and 41 for the bottom bar, about 136 remain for the grid.
    resize(624, 201 + menuBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));

    Form1 = this;
    // Runs last because it writes to the grid and to Panel5.
    FormCreate();
}

TForm1::~TForm1()
{
    // An editor still open closes while the widgets go, and its notification must not reach
    // a window that is already half destroyed.
    disconnect(WebGrid1, nullptr, this, nullptr);
    // The view stops following the collection's grid before the collection goes.
    delete WebGrid1;
    WebGrid1 = nullptr;
    // Another window may have taken the pointer since, and its value must then stay.
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createMenus()
{
    // Adds a menu item that the menu owns and connects it to a handler taking no arguments; the
    // checked flag that triggered carries is dropped.
    auto action = [this](QMenu* menu, const char* name, const QString& caption,
                         void (TForm1::*handler)()) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = action(File1, "New1", QStringLiteral("&New"), &TForm1::New1Click);
    Open1 = action(File1, "Open1", QStringLiteral("&Open"), &TForm1::Open1Click);
    Save1 = action(File1, "Save1", QStringLiteral("&Save"), &TForm1::Save1Click);
    SaveAs1 = action(File1, "SaveAs1", QStringLiteral("Save &As..."), &TForm1::SaveAs1Click);
    Print1 = action(File1, "Print1", QStringLiteral("&Print"), &TForm1::Print1Click);
    File1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Exit1 = action(File1, "Exit1", QStringLiteral("E&xit"), &TForm1::Exit1Click);

    Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    AddWeb1 = action(Edit1, "AddWeb1", QStringLiteral("&Add Web"), &TForm1::AddWeb1Click);
    AddWeb1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    DeleteWeb1 =
        action(Edit1, "DeleteWeb1", QStringLiteral("&Delete Web"), &TForm1::DeleteWeb1Click);
    DeleteWeb1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    CopyWeb1 = action(Edit1, "CopyWeb1", QStringLiteral("Copy Web"), &TForm1::CopyWeb1Click);
    CopyWeb1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Edit1->addSeparator()->setObjectName(QStringLiteral("N2"));
    SortbyWeb1 = Edit1->addMenu(QStringLiteral("&Sort"));
    SortbyWeb1->setObjectName(QStringLiteral("SortbyWeb1"));
    Web1 = action(SortbyWeb1, "Web1", QStringLiteral("&Web"), &TForm1::Web1Click);
    Remark2 = action(SortbyWeb1, "Remark2", QStringLiteral("&Remark"), &TForm1::Remark2Click);

    Find1 = menuBar()->addMenu(QStringLiteral("&Find"));
    Find1->setObjectName(QStringLiteral("Find1"));
    Adress1 = action(Find1, "Adress1", QStringLiteral("&Web"), &TForm1::Adress1Click);
    Remark1 = action(Find1, "Remark1", QStringLiteral("&Remark"), &TForm1::Remark1Click);

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help2 = action(Help1, "Help2", QStringLiteral("&Help"), &TForm1::Help2Click);
    About1 = action(Help1, "About1", QStringLiteral("&About"), &TForm1::About1Click);
    // "&File" and "&Find" share their access key.
    new havenlist::MenuBarAccessKeys(menuBar());
}

void TForm1::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(24);
    ToolBar1->setIconSize(QSize(16, 16));
    // PreventContextMenu swallows the right click here, whereas NoContextMenu would pass it on to
    // the parent.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto button = [this](const char* name, const char* image, const QString& hint,
                         void (TForm1::*handler)()) {
        auto* tool = new QToolButton(ToolBar1);
        tool->setObjectName(QLatin1String(name));
        tool->setAutoRaise(true);
        // A click must not take the keyboard away from the grid.
        tool->setFocusPolicy(Qt::NoFocus);
        tool->setFixedSize(23, 22);
        tool->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(image))));
        tool->setToolTip(hint);
        // The button shows only an icon, so a screen reader needs the hint as its name.
        tool->setAccessibleName(hint);
        connect(tool, &QToolButton::clicked, this, handler);
        ToolBar1->addWidget(tool);
        return tool;
    };
    ToolButton1 = button("ToolButton1", "new", QStringLiteral("New"), &TForm1::New1Click);
    ToolButton2 = button("ToolButton2", "open", QStringLiteral("Open"), &TForm1::Open1Click);
    ToolButton3 = button("ToolButton3", "save", QStringLiteral("Save"), &TForm1::Save1Click);
    ToolButton4 = button("ToolButton4", "print", QStringLiteral("Print"), &TForm1::Print1Click);
    auto* separator = new QWidget(ToolBar1);
    separator->setObjectName(QStringLiteral("ToolButton5"));
    separator->setFixedSize(19, 22);
    ToolBar1->addWidget(separator);
    ToolButton6 = button("ToolButton6", "exit", QStringLiteral("Exit"), &TForm1::Exit1Click);
}

void TForm1::createBottomBar()
{
    Panel2 = new Panel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setColor(kCellColor);
    Panel2->setBevelOuter(Panel::Bevel::Raised);
    Panel2->setFixedHeight(41);

    // These positions are fixed inside Panel2 and do not follow its width; the rightmost panel
    // ends at 530 + 86 = 616, just inside the starting width of 624.
    Panel3 = makePanel(Panel2, "Panel3", QStringLiteral("Add Web"), QRect(13, 8, 85, 26));
    Panel1 = makePanel(Panel2, "Panel1", QStringLiteral("Delete Web"), QRect(105, 7, 85, 26));
    Panel4 = makePanel(Panel2, "Panel4", QStringLiteral("Copy Web To ClipBoard"),
                       QRect(198, 7, 322, 26));
    // Made without makePanel because it is an indicator, not a button: a lowered bevel, no cell
    // colour and a status bar role.
    Panel5 = new Panel(Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setGeometry(530, 8, 86, 24);
    Panel5->setBevelOuter(Panel::Bevel::Lowered);
    Panel5->setBevelInner(Panel::Bevel::None);
    Panel5->setToolTip(QStringLiteral("Webs"));
    Panel5->setAccessibleRole(QAccessible::StatusBar);

    connect(Panel3, &Panel::mouseDown, this, &TForm1::Panel3MouseDown);
    connect(Panel3, &Panel::mouseUp, this, &TForm1::Panel3MouseUp);
    connect(Panel1, &Panel::mouseDown, this, &TForm1::Panel1MouseDown);
    connect(Panel1, &Panel::mouseUp, this, &TForm1::Panel1MouseUp);
    connect(Panel4, &Panel::mouseDown, this, &TForm1::Panel4MouseDown);
    connect(Panel4, &Panel::mouseUp, this, &TForm1::Panel4MouseUp);
}

void TForm1::createCommandLock()
{
    commandLock_ = new havenlist::CommandLock(this);
    // Whatever writes the entries, the count, the file name or the saved state, and Exit, which
    // would take the grid away from under the worker. Copy Web, Find, Print, Help and About only
    // read the collection, which is safe while the worker reads it too: they stay available.
    for (QAction* command :
         {New1, Open1, Save1, SaveAs1, Exit1, AddWeb1, DeleteWeb1, Web1, Remark2})
        commandLock_->add(command);
    // The element type is spelled out because tool buttons and panels have different pointer
    // types, from which none could be deduced. ToolButton4 and Panel4 are left out to match Print
    // and Copy Web above.
    for (QWidget* control : std::initializer_list<QWidget*>{ToolButton1, ToolButton2, ToolButton3,
                                                            ToolButton6, Panel3, Panel1})
        commandLock_->add(control);
    // Typing in a cell changes the collection too, so the grid turns read-only for as long as the
    // lock is held.
    connect(commandLock_, &havenlist::CommandLock::heldChanged, WebGrid1,
            &havenlist::StringGrid::setReadOnly);
}

void TForm1::FormCreate()
{
    havenlist::Grid& grid = WebGrid1->grid();
    // Row 0 holds the column headings.
    grid.setCell(havenlist::kWebColumn, 0, "Web Address");
    grid.setCell(havenlist::kRemarkColumn, 0, "Remark");
    WebCount = 1;
    // Written by hand instead of through showCount, so it must agree with the WebCount set just
    // above.
    Panel5->setCaption(QStringLiteral("1"));
    Modified = false;
    Panel5->setColor(kTeal);
    setCurFileName(kUntitled);
    setWindowTitle(QStringLiteral("Havenlist - ") + CurFileName());
    // Comes last because it reads the panel's caption and Modified, both set above.
    describeCount();
}

void TForm1::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        // Whatever ended the command, expected or not, is shown and the program goes on.
        const havenlist::Error error = havenlist::errorOf(std::current_exception());
        // Drops the reader an Open may have left when it failed partway, before the box appears;
        // with no reader this does nothing.
        WebFile.reset();
        Dialogs::current().error(this, QString::fromUtf8(error.what()));
    }
    // Whatever the command showed, the keyboard is back on the collection.
    WebGrid1->focusCurrentCell();
}

void TForm1::markChanged()
{
    // Touches the state and colour only; a command that also alters the number of entries needs
    // showCount for the caption.
    Modified = true;
    Panel5->setColor(kLime);
    describeCount();
}

void TForm1::markSaved()
{
    Modified = false;
    Panel5->setColor(kTeal);
    describeCount();
}

void TForm1::showCount()
{
    // The caption is set first, since describeCount builds the spoken name from it.
    Panel5->setCaption(QString::number(WebCount));
    describeCount();
}

void TForm1::describeCount()
{
    // What a screen reader says of the count indicator, whose colour alone tells of changes.
    // Each setting is announced, so only a real change is made.
    const QString name = QStringLiteral("Webs: ") + Panel5->caption();
    const QString description =
        Modified ? QStringLiteral("Unsaved changes") : QStringLiteral("Saved");
    if (Panel5->accessibleName() != name)
        Panel5->setAccessibleName(name);
    if (Panel5->accessibleDescription() != description)
        Panel5->setAccessibleDescription(description);
}

void TForm1::showFileName()
{
    // Only the name part is shown, with U+FFFD for bytes that are not UTF-8; CurFileName itself
    // keeps the escapes that lead back to the file.
    setWindowTitle(QStringLiteral("Havenlist - ") + fileNamePartOf(CurFileName()));
}

QString TForm1::CurFileName() const
{
    const std::string& path = collection_.fileName();
    return path.empty() ? kUntitled : pathFromNative(path);
}

void TForm1::setCurFileName(const QString& path)
{
    // The collection stores the system's bytes, so an escape such as U+DCE9 becomes the byte 0xE9
    // again here.
    collection_.setFileName(path == kUntitled ? std::string() : nativePath(path));
}
