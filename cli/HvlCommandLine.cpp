/*
 * Defines hvl's command line with CLI11, runs the one command given and turns its outcome into an
 * exit status. Each add function registers a subcommand, binds its options to shared storage and
 * leaves a handler in the registry. runHvl lets the parser fill that storage, reads the wait, and
 * only then calls the chosen handler, so a malformed command line is refused before a handler
 * starts. Exceptions from a handler end in reportFailure, and standard output is flushed before a
 * status is returned.
 */
#include "cli/HvlCommandLine.h"

#include "cli/BookmarkCommands.h"
#include "cli/Commands.h"
#include "cli/LineEscape.h"
#include "cli/LinksCommand.h"
#include "collection/Errors.h"
#include "collection/Grid.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace havenlist::cli {
namespace {

// A command's work once the command line has been read: given the wait for a busy file, it
// runs and gives hvl's status, or throws an Error.
using Handler = std::function<int(const LockWait&)>;

// The commands and their handlers; each command's options live in its own handler.
class CommandRegistry {
public:
    // Keeps a reference, so the app must outlive the registry.
    explicit CommandRegistry(CLI::App& app) : app_(app) {}

    // The app owns the subcommand it returns; the pointer stays good as long as the app does.
    CLI::App* add(const std::string& name, const std::string& description)
    {
        return app_.add_subcommand(name, description);
    }
    // Each added command needs a handler: without one it would still parse, and runHvl would
    // return kSuccess with nothing done.
    void handle(CLI::App* command, Handler handler)
    {
        handlers_.emplace_back(command, std::move(handler));
    }
    // The handler of the command that was given.
    const Handler* chosen() const
    {
        // runHvl requires exactly one subcommand, so the first parsed one is the one given. The
        // pointer leads into handlers_, so no handler may be added while it is in use.
        for (const auto& [command, handler] : handlers_)
            if (command->parsed())
                return &handler;
        return nullptr;
    }

private:
    CLI::App& app_;
    std::vector<std::pair<CLI::App*, Handler>> handlers_;
};

// Anything but "remark" means the web column; the membership check in addColumnOption has already
// turned other words away.
int column(const std::string& name)
{
    return name == "remark" ? kRemarkColumn : kWebColumn;
}

// CLI11 keeps a reference to `column` and writes it during parsing, after this function has
// returned, so the string must live in the command's shared options.
void addColumnOption(CLI::App* command, const char* name, std::string& column, const char* what)
{
    command->add_option(name, column, what)
        ->required()
        ->check(CLI::IsMember({"web", "remark"}))
        ->option_text("web|remark REQUIRED");
}

// --copies: decimal digits after an optional sign, nothing else (no octal, no hex); 0 or less
// lists the header alone, as the window's listing does for no copies. Gives the message for a
// bad value, empty when it is fine.
std::string readCopies(const std::string& text, int& copies)
{
    // The sign is skipped by hand because from_chars takes no plus at all and no minus for an
    // unsigned type. A second sign therefore fails: "+-3" is not a whole number.
    const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
    const char* begin = text.data() + (signed_ ? 1 : 0);
    const char* end = text.data() + text.size();
    unsigned long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // An empty text and a lone sign both leave begin equal to end. A number too big for the type
    // is let through here, since from_chars has still consumed its digits, so that it is reported
    // as too large and not as malformed.
    if (begin == end || stop != end ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return "--copies: '" + text + "' is not a whole number";
    // Tested before the size, so a negative number of any length counts as 0: "-5" and
    // "-99999999999999999999999" both do. The text cannot be empty here.
    if (text[0] == '-') {
        copies = 0;
        return {};
    }
    // 2147483647 still passes where int has 32 bits; 2147483648 does not.
    if (error != std::errc() || value > INT_MAX)
        return "--copies: '" + text + "' is too large";
    copies = static_cast<int>(value);
    return {};
}

// --wait: seconds, a fraction allowed.
std::string readWait(const std::string& text, LockWait& wait)
{
    double seconds = -1;
    const char* end = text.data() + text.size();
    // The fixed format knows no exponent, so "1e3" stops at the e and is refused as not fully
    // read.
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    // Written as !(seconds >= 0) because a NaN, which from_chars accepts as "nan", fails every
    // comparison and would pass a plain seconds < 0. The upper bound also stops "inf" and keeps
    // the conversion to milliseconds in range.
    if (text.empty() || stop != end || error != std::errc() || !(seconds >= 0) || seconds > 1e7)
        return "--wait: '" + text + "' is not a number of seconds";
    // Rounded to whole milliseconds: "0.25" gives 250 and "0.0004" gives 0. On a refused text the
    // limit is left as it was.
    wait.limit = std::chrono::milliseconds(std::llround(seconds * 1000));
    return {};
}

// A message on standard error and status 1, for an option value the parser let through.
int refuse(const std::string& message)
{
    std::cerr << message << '\n';
    return kRefused;
}

void addCheck(CommandRegistry& commands)
{
    // Shared because two users outlive this function: the parser, which writes the name, and the
    // handler, which reads it. The copy captured by the handler keeps the string alive until the
    // registry goes. The other commands keep their options the same way.
    auto file = std::make_shared<std::string>();
    auto* check =
        commands.add("check", "Open FILE as the program does and print its number of entries.");
    check->add_option("FILE", *file, "Collection file")->required();
    commands.handle(check, [file](const LockWait& wait) {
        checkCommand(*file, wait, std::cout);
        return kSuccess;
    });
}

void addList(CommandRegistry& commands)
{
    // copies stays text, so readCopies decides what counts as a number instead of CLI11's own
    // conversion.
    struct Options {
        std::string file;
        std::string copies = "1";
    };
    auto o = std::make_shared<Options>();
    auto* list = commands.add("list", std::string("Print the printed listing's lines. On a "
                                                  "terminal only: ") +
                                          kEscapedFieldsHelp);
    list->add_option("--copies", o->copies, "Number of copies of the entry lines (0: none)")
        ->option_text("N")
        ->capture_default_str();
    list->add_option("FILE", o->file, "Collection file")->required();
    commands.handle(list, [o](const LockWait& wait) {
        int copies = 1;
        // Checked before listCommand runs, so a bad number is refused without the collection being
        // opened.
        if (const std::string problem = readCopies(o->copies, copies); !problem.empty())
            return refuse(problem);
        // Standard output itself is asked, so a listing sent to a pipe or file keeps its bytes
        // unescaped.
        listCommand(o->file, wait, copies, ::isatty(STDOUT_FILENO), std::cout);
        return kSuccess;
    });
}

// An output named by an empty word (an unset variable in a script) is no file name: refused as
// the system refuses one, never taken for "back to FILE".
const std::string& namedOutput(const std::string& name)
{
    if (name.empty())
        throw IoError(ErrorCode::InvalidFileName);
    return name;
}

void addSort(CommandRegistry& commands)
{
    struct Options {
        std::string by, file, output;
    };
    auto o = std::make_shared<Options>();
    auto* sort = commands.add("sort", "Sort the entries by a column and save.");
    addColumnOption(sort, "--by", o->by, "Column to sort by");
    sort->add_option("FILE", o->file, "Collection file")->required();
    // The option is kept because its count tells a missing -o from -o with an empty word. Both
    // leave the string empty, and sortCommand takes an empty output to mean FILE.
    auto* output = sort->add_option("-o,--output", o->output, "Save here instead of back to FILE");
    commands.handle(sort, [o, output](const LockWait& wait) {
        if (output->count() > 0)
            namedOutput(o->output);
        sortCommand(o->file, wait, column(o->by), o->output);
        return kSuccess;
    });
}

void addFind(CommandRegistry& commands)
{
    struct Options {
        std::string in, text, file;
    };
    auto o = std::make_shared<Options>();
    auto* find = commands.add("find", "Print the number of the first entry whose cell holds TEXT.");
    addColumnOption(find, "--in", o->in, "Column to search");
    // Positionals are filled in the order they are added, so TEXT has to be added before FILE.
    find->add_option("TEXT", o->text, "Text to look for")->required();
    find->add_option("FILE", o->file, "Collection file")->required();
    commands.handle(find, [o](const LockWait& wait) {
        findCommand(o->file, wait, column(o->in), o->text, std::cout);
        return kSuccess;
    });
}

void addCopy(CommandRegistry& commands)
{
    struct Options {
        std::string file, output;
    };
    auto o = std::make_shared<Options>();
    auto* copy = commands.add("copy", "Open FILE and save it as OUT.");
    copy->add_option("FILE", o->file, "Collection file")->required();
    copy->add_option("OUT", o->output, "File to save to")->required();
    commands.handle(copy, [o](const LockWait& wait) {
        // OUT must be given, but it may still be an empty word. Passed on, that would make
        // updateCollectionTo save over FILE, so namedOutput throws first.
        copyCommand(o->file, wait, namedOutput(o->output));
        return kSuccess;
    });
}

void addAdd(CommandRegistry& commands)
{
    struct Options {
        std::string file, web, remark;
    };
    auto o = std::make_shared<Options>();
    auto* add = commands.add("add", "Append an entry and save; a missing FILE starts as a new "
                                    "collection. CR and Ctrl+Z, which a collection file "
                                    "cannot hold, become blanks.");
    add->add_option("FILE", o->file, "Collection file")->required();
    add->add_option("WEB", o->web, "Web address")->required();
    // Not required: without it the remark is an empty string.
    add->add_option("REMARK", o->remark, "Remark");
    commands.handle(add, [o](const LockWait& wait) {
        addCommand(o->file, wait, o->web, o->remark);
        return kSuccess;
    });
}

void addImport(CommandRegistry& commands)
{
    auto request = std::make_shared<ImportRequest>();
    auto* import =
        commands.add("import", "Bring the links of bookmark files into a collection: address "
                               "as the web address, title as the remark.");
    import
        ->add_option(
            "SOURCE", request->sources,
            "Bookmark files, recognised by content: Netscape HTML (every browser's export), a "
            "Chromium "
            "Bookmarks file (JSON), a Firefox places.sqlite or backup (.json, .jsonlz4), Safari's "
            "Bookmarks.plist, XBEL, CSV and JSON exports of bookmark services (Pocket, Instapaper, "
            "Raindrop, Pinboard, ...), or a folder of Internet Shortcuts (.url)")
        ->required();
    auto* output =
        import->add_option("-o,--output", request->output, "New collection file to write");
    auto* into = import->add_option("--into", request->into,
                                    "Collection to add the links it does not hold yet to (a "
                                    "missing file starts as a new collection)");
    // Giving both is a parse error; giving neither is caught by the handler.
    output->excludes(into);
    import->add_flag("--folders", request->folders, "Remarks as \"Folder/Sub: Title\"");
    commands.handle(import, [request, import](const LockWait& wait) {
        // Looks at the texts and not at the counts, so -o with an empty word is treated like no -o
        // and gets the same message and help.
        if (request->output.empty() && request->into.empty()) {
            std::cerr << "import: -o OUT or --into FILE is required\n" << import->help();
            return kRefused;
        }
        importCommand(*request, wait, std::cerr);
        return kSuccess;
    });
}

void addExport(CommandRegistry& commands)
{
    struct Options {
        std::string file, output, format;
    };
    auto o = std::make_shared<Options>();
    auto* exportCommandLine =
        commands.add("export", "Write the entries with an address as a bookmark file that "
                               "browsers and bookmark tools import.");
    exportCommandLine->add_option("FILE", o->file, "Collection file")->required();
    exportCommandLine
        ->add_option("-o,--output", o->output,
                     "Bookmark file to write (.xbel: XBEL, otherwise HTML)")
        ->required();
    // Without --format the string stays empty and is passed on like that, which leaves the choice
    // to exportCommand.
    exportCommandLine->add_option("--format", o->format, "html or xbel, whatever OUT's name")
        ->check(CLI::IsMember({"html", "xbel"}));
    commands.handle(exportCommandLine, [o](const LockWait& wait) {
        exportCommand(o->file, wait, o->output, o->format, std::cerr);
        return kSuccess;
    });
}

void addDuplicates(CommandRegistry& commands)
{
    auto file = std::make_shared<std::string>();
    auto* duplicates = commands.add(
        "duplicates",
        std::string(
            "List each web address held by more than one entry, with the entries' numbers. ") +
            kEscapedFieldsHelp);
    duplicates->add_option("FILE", *file, "Collection file")->required();
    commands.handle(duplicates, [file](const LockWait& wait) {
        duplicatesCommand(*file, wait, std::cout);
        return kSuccess;
    });
}

void addLinks(CommandRegistry& commands)
{
    struct Options {
        std::string file;
        LinksOptions links;
        bool fixMoved = false;
    };
    // The defaults shown in the help are whatever LinksOptions starts with, since
    // capture_default_str reads the bound values as they are now.
    auto o = std::make_shared<Options>();
    auto* links = commands.add(
        "links", std::string("Check every web address; list the dead and the moved ones. ") +
                     kEscapedFieldsHelp);
    links->add_option("FILE", o->file, "Collection file")->required();
    links->add_option("--jobs", o->links.jobs, "Connections at once")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    links->add_option("--per-host", o->links.perHost, "Connections at once to one host")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    links->add_option("--timeout", o->links.timeoutSeconds, "Seconds each request may take")
        ->check(CLI::Range(0.001, 86400.0))
        ->capture_default_str();
    links->add_flag("--all", o->links.all, "A line for every entry, with ok and skipped");
    auto* fixMoved = links->add_flag("--fix-moved", o->fixMoved,
                                     "Save with each moved address replaced by where it went");
    auto* fixOutput = links->add_option("-o,--output", o->links.fixMovedTo,
                                        "File to save to with --fix-moved (may be FILE)");
    // Each needs the other, so either one alone is a parse error. The handler can therefore pass
    // on just the file name: it is never there without the flag.
    fixMoved->needs(fixOutput);
    fixOutput->needs(fixMoved);
    commands.handle(links, [o, fixOutput](const LockWait& wait) {
        if (fixOutput->count() > 0)
            namedOutput(o->links.fixMovedTo);
        // A copy, so that the progress setting, which depends on the terminal and not on the
        // command line, stays out of the parsed options.
        LinksOptions options = o->links;
        options.progress = ::isatty(STDERR_FILENO);
        // The exit status is linksCommand's own, where the other handlers return kSuccess once
        // their command comes back.
        return linksCommand(o->file, wait, options, std::cout, std::cerr);
    });
}

// What was printed must have reached its place: a full disk or a closed pipe is an I/O error,
// not a success.
void flushStandardOutput()
{
    // Cleared first, so that an error number left by earlier, unrelated work is not reported as
    // the reason for this failure.
    errno = 0;
    std::cout.flush();
    // The stream can be bad from an earlier write while errno is still 0 here; EIO then stands in
    // as the reason.
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))
        throw IoError::fromErrno(errno ? errno : EIO);
}

// Reports the exception being handled; the exit status that follows from it.
int reportFailure()
{
    try {
        throw;
    } catch (const FileInUse& e) {
        // FileInUse is caught ahead of the general case so that the message can name the busy
        // file.
        std::cerr << e.path() << " is in use by another program\n";
        return kIoFailure;
    } catch (...) {
        // Whatever else was thrown is first made an Error, so that its code alone decides between
        // kRefused and kIoFailure.
        const Error error = errorOf(std::current_exception());
        // A refusal names what the user gave as it is; a failure reads as the error box does.
        if (kindOf(error.code()) == ErrorKind::Refusal)
            return refuse(error.what());
        std::cerr << asShownInErrorBox(error.what()) << '\n';
        return kIoFailure;
    }
}

} // namespace

int runHvl(int argc, char** argv)
{
    CLI::App app{"hvl: work with Havenlist collection files (*.hvl) from the command line.", "hvl"};
    // Exactly one command: none, or a second one, is a parse error.
    app.require_subcommand(1);
    app.footer("Put -- before arguments that begin with a dash, for example:\n"
               "  hvl add list.hvl -- -odd-address \"its remark\"");
    // Kept as text and read by readWait after parsing, so the default takes the same path as a
    // given value.
    std::string waitText = "10";
    // Belongs to hvl and not to a command, so it stands before the command's name: "hvl --wait 2.5
    // check list.hvl" waits up to 2500 milliseconds.
    app.add_option("--wait", waitText,
                   "Seconds to wait for a collection file that another program is using")
        ->option_text("SECONDS")
        ->capture_default_str();

    CommandRegistry commands(app);
    // A new command needs its add function in this list; the order here is also the order in which
    // the commands are registered.
    for (void (*add)(CommandRegistry&) : {addCheck, addList, addSort, addFind, addCopy, addAdd,
                                          addImport, addExport, addDuplicates, addLinks})
        add(commands);

    try {
        // Only fills the options; no handler runs yet. A request for help also leaves as a
        // ParseError.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A first word that names no command is the likeliest slip; CLI11 would only call it
        // unexpected.
        if (app.get_subcommands().empty())
            for (const std::string& word : app.remaining())
                if (word.empty() || word[0] != '-')
                    return refuse("Unknown command: " + word);
        // exit prints the help or the error message and gives 0 for help alone. CLI11's various
        // error codes all become kRefused.
        if (app.exit(e) != 0)
            return kRefused;
        // --help's text must have reached its place too.
        try {
            flushStandardOutput();
        } catch (...) {
            return reportFailure();
        }
        return kSuccess;
    }
    LockWait wait;
    // Comes before the handler is called, so a bad --wait is refused with no collection file
    // touched.
    if (const std::string problem = readWait(waitText, wait); !problem.empty())
        return refuse(problem);

    try {
        const Handler* handler = commands.chosen();
        const int status = handler ? (*handler)(wait) : kSuccess;
        // Must come before the return: output still in the buffer can fail here, and the failure
        // then replaces the handler's status.
        flushStandardOutput();
        return status;
    } catch (...) {
        return reportFailure();
    }
}

} // namespace havenlist::cli
