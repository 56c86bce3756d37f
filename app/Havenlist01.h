#pragma once

#include "collection/Collection.h"
#include "widgets/Dialogs.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace havenlist {
class CommandLock;
struct DroppedLink;
class ListingPrinter;
class Panel;
class StringGrid;
} // namespace havenlist

// The main window: the collection grid, its menus, toolbar and bottom bar, and every command.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

private:
    // The collection the window shows and works on; declared before everything that refers to
    // it, and outliving the grid view (which ~TForm1 deletes first).
    havenlist::Collection collection_;

public:
    // The window's names for the collection's state, which the document holds: the entry count,
    // whether it changed since it was opened or saved, the reader of an Open under way, and the
    // file's path ("Untitled" before the first Open or Save As).
    std::int32_t& WebCount = collection_.webCount();
    bool& Modified = collection_.modified();
    std::unique_ptr<havenlist::CollectionReader>& WebFile = collection_.reader();
    QString CurFileName() const;
    void setCurFileName(const QString& path);

    havenlist::StringGrid* WebGrid1;
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;
    QToolButton* ToolButton2;
    QToolButton* ToolButton3;
    QToolButton* ToolButton4;
    QToolButton* ToolButton6;
    havenlist::Panel* Panel2;
    havenlist::Panel* Panel3;
    havenlist::Panel* Panel1;
    havenlist::Panel* Panel4;
    havenlist::Panel* Panel5;

    QMenu* File1;
    QAction* New1;
    QAction* Open1;
    QAction* Save1;
    QAction* SaveAs1;
    QAction* Print1;
    QAction* Exit1;
    QMenu* Edit1;
    QAction* AddWeb1;
    QAction* DeleteWeb1;
    QAction* CopyWeb1;
    QMenu* SortbyWeb1;
    QAction* Web1;
    QAction* Remark2;
    QMenu* Find1;
    QAction* Adress1;
    QAction* Remark1;
    QMenu* Help1;
    QAction* Help2;
    QAction* About1;

    havenlist::FileDialogSettings OpenDialog1;
    havenlist::FileDialogSettings SaveDialog1;

    // False when the user cancelled the sort; the collection is then as it was.
    bool Sorting(int column);
    void Search(int column);

    // What the desktop hands the window (Havenlist01Drops.cpp): a collection file to open as
    // File, Open does once its dialog is confirmed, after the unsaved-changes prompt; and links
    // to add at the end, each as Add Web makes an entry.
    void openFile(const QString& path);
    void addLinks(const std::vector<havenlist::DroppedLink>& links);

public slots:
    void New1Click();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Print1Click();
    void Exit1Click();
    void AddWeb1Click();
    void DeleteWeb1Click();
    void CopyWeb1Click();
    void Web1Click();
    void Remark2Click();
    void Adress1Click();
    void Remark1Click();
    void Help2Click();
    void About1Click();
    void Panel3MouseDown();
    void Panel3MouseUp();
    void Panel1MouseDown();
    void Panel1MouseUp();
    void Panel4MouseDown();
    void Panel4MouseUp();
    void WebGrid1SetEditText(int ACol, int ARow, const QString& Value);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormCloseQuery(bool& CanClose);

    void createMenus();
    void createToolBar();
    void createBottomBar();
    // The commands that change the collection, made unavailable together while a long sort
    // reads it.
    void createCommandLock();

    // Runs a command; an error it raises ends it and is shown in the default error box.
    void guarded(const std::function<void()>& command);

    // The unsaved-changes prompt: true to go on, false to stop.
    bool saveChangesPrompt();
    // The Open command's steps after its dialog: signature check, load, name and folders.
    void openCollection(const QString& path);
    void save();
    // Writes the collection to CurFileName; a file that another program changed since this
    // window opened or saved it is replaced only when the user agrees. False when they did not.
    bool writeCurrentFile();
    void saveAs();
    void deleteWeb();
    void copyWeb();

    // The four steps on the collection state.
    void markChanged();
    void markSaved();
    void showCount();
    void showFileName();
    void describeCount();

    std::unique_ptr<havenlist::ListingPrinter> printer_;
    havenlist::CommandLock* commandLock_ = nullptr;
};

// The program's one main window, living for the whole run.
extern TForm1* Form1;
