#pragma once

#include <QString>

#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace havenlist {

// What a file dialog starts with, and what it keeps once confirmed.
struct FileDialogSettings {
    QString filter;      // "Description|pattern|Description|pattern"
    int filterIndex = 1; // 1-based, as the filter lists them
    QString defaultExt;  // "*.hvl": appended to a name typed without an extension
    QString initialDir;
    QString fileName;
};

enum class Confirmation { Yes, No, Cancel };

// Every modal box and dialog of the program goes through the installed Dialogs: the program
// shows the real Qt dialogs, and a test installs its own answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    static Dialogs& current();
    // nullptr puts the real dialogs back.
    static void install(Dialogs* dialogs);

    // The plain message box: application title, no icon, one "OK" (Enter and Escape too).
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The default error box, given the error's text as raised; the full-stop rule is applied here.
    void error(QWidget* parent, const QString& text) { errorBox(parent, errorBoxText(text)); }
    // "Confirm", question icon, "&Yes" (default), "&No", "Cancel" (Escape, close box).
    virtual Confirmation confirm(QWidget* parent, const QString& text) = 0;
    // The one-line input box: returns the text when closed with OK.
    virtual std::optional<QString> input(QWidget* parent, const QString& caption,
                                         const QString& prompt, const QString& text,
                                         int maxLength) = 0;
    // Return whether a file was confirmed; then settings.fileName holds it.
    virtual bool openFile(QWidget* parent, FileDialogSettings& settings) = 0;
    virtual bool saveFile(QWidget* parent, FileDialogSettings& settings) = 0;
    // The print dialog on the given printer; true when confirmed.
    virtual bool print(QWidget* parent, QPrinter& printer) = 0;
    // Shows a window of the program's own (the About box) modally until it closes.
    virtual void showModal(QDialog& dialog) = 0;

    // A full stop is added when the text's last character sorts after ".".
    static QString errorBoxText(const QString& text);
    // The program file's name without its folder and from its first dot on, every letter
    // after the first in lower case.
    static QString applicationTitle();

protected:
    virtual void errorBox(QWidget* parent, const QString& text) = 0;
};

} // namespace havenlist
