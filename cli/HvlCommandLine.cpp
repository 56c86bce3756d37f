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
#include <iostream>
#include <string>
#include <unistd.h>

namespace havenlist::cli {
namespace {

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
    const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
    const char* begin = text.data() + (signed_ ? 1 : 0);
    const char* end = text.data() + text.size();
    unsigned long long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (begin == end || stop != end ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return "--copies: '" + text + "' is not a whole number";
    if (text[0] == '-') {
        copies = 0;
        return {};
    }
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
    const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
    if (text.empty() || stop != end || error != std::errc() || !(seconds >= 0) || seconds > 1e7)
        return "--wait: '" + text + "' is not a number of seconds";
    wait.limit = std::chrono::milliseconds(std::llround(seconds * 1000));
    return {};
}

} // namespace

int runHvl(int argc, char** argv)
{
    CLI::App app{"hvl: work with Havenlist collection files (*.hvl) from the command line.", "hvl"};
    app.require_subcommand(1);
    app.footer("Put -- before arguments that begin with a dash, for example:\n"
               "  hvl add list.hvl -- -odd-address \"its remark\"");

    std::string file, output, text, web, remark;
    std::string columnName;
    std::string copiesText = "1";
    std::string waitText = "10";
    app.add_option("--wait", waitText,
                   "Seconds to wait for a collection file that another program is using")
        ->option_text("SECONDS")
        ->capture_default_str();

    auto* check = app.add_subcommand(
        "check", "Open FILE as the program does and print its number of entries.");
    check->add_option("FILE", file, "Collection file")->required();

    auto* list = app.add_subcommand("list", "Print the printed listing's lines.");
    list->add_option("--copies", copiesText, "Number of copies of the entry lines (0: none)")
        ->option_text("N")
        ->capture_default_str();
    list->add_option("FILE", file, "Collection file")->required();

    auto* sort = app.add_subcommand("sort", "Sort the entries by a column and save.");
    addColumnOption(sort, "--by", columnName, "Column to sort by");
    sort->add_option("FILE", file, "Collection file")->required();
    sort->add_option("-o,--output", output, "Save here instead of back to FILE");

    auto* find =
        app.add_subcommand("find", "Print the number of the first entry whose cell holds TEXT.");
    addColumnOption(find, "--in", columnName, "Column to search");
    find->add_option("TEXT", text, "Text to look for")->required();
    find->add_option("FILE", file, "Collection file")->required();

    auto* copy = app.add_subcommand("copy", "Open FILE and save it as OUT.");
    copy->add_option("FILE", file, "Collection file")->required();
    copy->add_option("OUT", output, "File to save to")->required();

    auto* add =
        app.add_subcommand("add", "Append an entry and save; a missing FILE starts as a new "
                                  "collection. CR and Ctrl+Z, which a collection file "
                                  "cannot hold, become blanks.");
    add->add_option("FILE", file, "Collection file")->required();
    add->add_option("WEB", web, "Web address")->required();
    add->add_option("REMARK", remark, "Remark");

    ImportRequest importRequest;
    auto* import =
        app.add_subcommand("import", "Bring the links of bookmark files into a collection: address "
                                     "as the web address, title as the remark.");
    import
        ->add_option(
            "SOURCE", importRequest.sources,
            "Bookmark files, recognised by content: Netscape HTML (every browser's export), a "
            "Chromium "
            "Bookmarks file (JSON), a Firefox places.sqlite or backup (.json, .jsonlz4), Safari's "
            "Bookmarks.plist, XBEL, CSV and JSON exports of bookmark services (Pocket, Instapaper, "
            "Raindrop, Pinboard, ...), or a folder of Internet Shortcuts (.url)")
        ->required();
    auto* importOutput =
        import->add_option("-o,--output", importRequest.output, "New collection file to write");
    auto* importInto = import->add_option("--into", importRequest.into,
                                          "Collection to add the links it does not hold yet to (a "
                                          "missing file starts as a new collection)");
    importOutput->excludes(importInto);
    import->add_flag("--folders", importRequest.folders, "Remarks as \"Folder/Sub: Title\"");

    std::string exportFormat;
    auto* exportCommandLine =
        app.add_subcommand("export", "Write the entries with an address as a bookmark file that "
                                     "browsers and bookmark tools import.");
    exportCommandLine->add_option("FILE", file, "Collection file")->required();
    exportCommandLine
        ->add_option("-o,--output", output, "Bookmark file to write (.xbel: XBEL, otherwise HTML)")
        ->required();
    exportCommandLine->add_option("--format", exportFormat, "html or xbel, whatever OUT's name")
        ->check(CLI::IsMember({"html", "xbel"}));

    auto* duplicates = app.add_subcommand(
        "duplicates",
        std::string(
            "List each web address held by more than one entry, with the entries' numbers. ") +
            kEscapedFieldsHelp);
    duplicates->add_option("FILE", file, "Collection file")->required();

    LinksOptions linksOptions;
    auto* links = app.add_subcommand(
        "links", std::string("Check every web address; list the dead and the moved ones. ") +
                     kEscapedFieldsHelp);
    links->add_option("FILE", file, "Collection file")->required();
    links->add_option("--jobs", linksOptions.jobs, "Connections at once")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    links->add_option("--per-host", linksOptions.perHost, "Connections at once to one host")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    links->add_option("--timeout", linksOptions.timeoutSeconds, "Seconds each request may take")
        ->check(CLI::Range(0.001, 86400.0))
        ->capture_default_str();
    links->add_flag("--all", linksOptions.all, "A line for every entry, with ok and skipped");
    bool fixMovedFlag = false;
    auto* fixMoved = links->add_flag("--fix-moved", fixMovedFlag,
                                     "Save with each moved address replaced by where it went");
    auto* fixOutput = links->add_option("-o,--output", linksOptions.fixMovedTo,
                                        "File to save to with --fix-moved (may be FILE)");
    fixMoved->needs(fixOutput);
    fixOutput->needs(fixMoved);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A first word that names no command is the likeliest slip; CLI11 would only call it
        // unexpected.
        if (app.get_subcommands().empty()) {
            for (int i = 1; i < argc; ++i) {
                const std::string word = argv[i];
                if (word == "--wait") {
                    ++i;
                } else if (word.empty() || word[0] != '-') {
                    std::cerr << "Unknown command: " << word << '\n';
                    return kRefused;
                }
            }
        }
        const int status = app.exit(e);
        return status == 0 ? kSuccess : kRefused;
    }
    LockWait wait;
    int copies = 1;
    for (const std::string& problem : {readWait(waitText, wait), readCopies(copiesText, copies)}) {
        if (!problem.empty()) {
            std::cerr << problem << '\n';
            return kRefused;
        }
    }

    if (import->parsed() && importRequest.output.empty() && importRequest.into.empty()) {
        std::cerr << "import: -o OUT or --into FILE is required\n" << import->help();
        return kRefused;
    }

    const int column = columnName == "remark" ? kRemarkColumn : kWebColumn;
    int status = kSuccess;
    try {
        if (check->parsed())
            checkCommand(file, wait, std::cout);
        else if (list->parsed())
            listCommand(file, wait, copies, std::cout);
        else if (sort->parsed())
            sortCommand(file, wait, column, output);
        else if (find->parsed())
            findCommand(file, wait, column, text, std::cout);
        else if (copy->parsed())
            copyCommand(file, wait, output);
        else if (add->parsed())
            addCommand(file, wait, web, remark);
        else if (import->parsed())
            importCommand(importRequest, wait, std::cerr);
        else if (exportCommandLine->parsed())
            exportCommand(file, wait, output, exportFormat, std::cerr);
        else if (duplicates->parsed())
            duplicatesCommand(file, wait, std::cout);
        else if (links->parsed()) {
            linksOptions.progress = ::isatty(STDERR_FILENO);
            status = linksCommand(file, wait, linksOptions, std::cout, std::cerr);
        }
        // What was printed must have reached its place: a full disk or a closed pipe is an
        // I/O error, not a success.
        errno = 0;
        std::cout.flush();
        if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout))
            throw IoError::fromErrno(errno ? errno : EIO);
    } catch (const FileInUse& e) {
        std::cerr << e.path() << " is in use by another program\n";
        return kIoFailure;
    } catch (...) {
        const Error error = errorOf(std::current_exception());
        // A refusal names what the user gave as it is; a failure reads as the error box does.
        if (kindOf(error.code()) == ErrorKind::Refusal) {
            std::cerr << error.what() << '\n';
            return kRefused;
        }
        std::cerr << asShownInErrorBox(error.what()) << '\n';
        return kIoFailure;
    }
    return status;
}

} // namespace havenlist::cli
