#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace havenlist::test {

// A private CUPS server run as the test's own user: its configuration, spool and socket live in
// a temporary folder, and it ends with the object. Its queues stay disabled, so every job waits
// in the spool as the file the program sent.
class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString start();

    QString socket() const { return path("cups.sock"); }
    QString path(const char* name) const { return root_.filePath(QLatin1String(name)); }

    // Runs one of the CUPS tools (lpstat, lpadmin, ...) against this server; true when it
    // succeeded in time.
    bool run(const QString& tool, const QStringList& arguments) const;
    // What the last failed run() said.
    QString lastFailure() const { return lastFailure_; }

    // The spool's files whose names match the pattern ("d*": the jobs' data), sorted.
    QStringList jobFiles(const char* pattern) const;

private:
    void write(const char* name, const QString& text) const;

    QTemporaryDir root_;
    QProcess daemon_;
    mutable QString lastFailure_;
    mutable QString lastOutput_;
};

} // namespace havenlist::test
