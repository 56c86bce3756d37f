/*
 * Runs a cupsd out of a temporary folder and points the CUPS tools at its socket. start() comes
 * first: it writes both configuration files, launches the daemon and then polls it through run()
 * until the scheduler answers. run() leaves its output and failure text in members that start()
 * reads for its own report. The destructor stops the daemon while the folder still exists.
 */
#include "support/PrivateCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace havenlist::test {

namespace {

// cupsd and the administration tools (lpadmin, cupsaccept) live in sbin, which an ordinary
// user's PATH does not hold.
QString cupsProgram(const QString& name)
{
    // Given folders, findExecutable() searches those alone and not PATH. A program not found comes
    // back as its bare name, which start() then tests as a relative path and run() reports as not
    // startable.
    const QString found = QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
    return found.isEmpty() ? name : found;
}

} // namespace

PrivateCups::~PrivateCups()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // Ten seconds to end in good order, then it is killed. The wait matters because the temporary
    // folder is removed right after this body, and cupsd must no longer be writing there.
    if (!daemon_.waitForFinished(10000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

QString PrivateCups::start()
{
    const QString cupsd = cupsProgram(QStringLiteral("cupsd"));
    if (!QFile::exists(cupsd))
        return QStringLiteral("cupsd is not installed");
    if (!root_.isValid())
        return QStringLiteral("no temporary folder");
    // cupsd refuses a server root that others cannot read.
    QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                            QFile::ExeGroup);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log"})
        QDir(root_.path()).mkdir(QLatin1String(sub));
    // The socket is the only Listen line, so the server opens no network port and cannot clash
    // with a system one. PreserveJobFiles keeps the spooled documents for jobFiles() to find.
    write("cupsd.conf",
          QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\n"
                         "WebInterface No\nPreserveJobFiles Yes\nDirtyCleanInterval 0\n"
                         "DefaultAuthType None\n"
                         "<Policy default>\n<Limit All>\nOrder deny,allow\n"
                         "</Limit>\n</Policy>\n"
                         "<Location />\nOrder deny,allow\n</Location>\n")
              .arg(socket()));
    // A single arg() replaces every %1, so all of these paths lie under the temporary folder.
    write("cups-files.conf",
          QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                         "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                         "Printcap %1/printcap\nFileDevice Yes\n")
              .arg(root_.path()));
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground. Otherwise it would detach, and daemon_ would report it as
    // ended while it still ran.
    daemon_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path("cupsd.conf"),
                          QStringLiteral("-s"), path("cups-files.conf")});
    if (!daemon_.waitForStarted(10000))
        return QStringLiteral("cupsd did not start");
    // lpstat -r succeeds whether or not the scheduler answers; only its words tell.
    const QDeadlineTimer deadline(60000);
    // The words are matched in English, which holds because run() sets LC_ALL to C. The exit
    // status is tested first, so lastOutput_ is from this very call when it is compared.
    while (!run(QStringLiteral("lpstat"), {QStringLiteral("-r")}) ||
           !lastOutput_.startsWith(QStringLiteral("scheduler is running"))) {
        // A daemon that has already ended stops the wait at once instead of using up the 60
        // seconds. Its own output is added because it often holds the reason.
        if (daemon_.state() == QProcess::NotRunning || deadline.hasExpired())
            return QStringLiteral("cupsd did not come up: ") + lastFailure_ + lastOutput_ +
                   QStringLiteral("; ") + QString::fromLocal8Bit(daemon_.readAll());
        QThread::msleep(100);
    }
    return {};
}

bool PrivateCups::run(const QString& tool, const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The CUPS tools take their server from this variable, so they reach the private socket and
    // not the system's scheduler.
    environment.insert(QStringLiteral("CUPS_SERVER"), socket());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(cupsProgram(tool), arguments);
    // Also false when the tool could not be started; error() tells that from a timeout. On this
    // path lastOutput_ keeps the text of an earlier run.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        lastFailure_ =
            tool + QStringLiteral(": ") +
            (process.error() == QProcess::FailedToStart ? QStringLiteral("cannot be started")
                                                        : QStringLiteral("no answer in time"));
        return false;
    }
    // Stored on success too, since start() has to read what lpstat said.
    lastOutput_ = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    lastFailure_ = tool + QStringLiteral(": ") + lastOutput_;
    return false;
}

QStringList PrivateCups::jobFiles(const char* pattern) const
{
    // Gives bare file names; a caller that opens one has to put the spool folder in front.
    return QDir(path("spool")).entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name);
}

void PrivateCups::write(const char* name, const QString& text) const
{
    QFile file(path(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

} // namespace havenlist::test
