#include "cli/HvlCommandLine.h"

#include "cli/BookmarkCommands.h"
#include "cli/Commands.h"
#include "cli/Refusal.h"
#include "collection/Errors.h"
#include "collection/Grid.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <iostream>
#include <string>

namespace havenlist::cli {
namespace {

// The error box's rule: a full stop is added when the text's last character sorts after '.'.
std::string asShownInErrorBox(std::string text)
{
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void addColumnOption(CLI::App* command, const char* name, std::string& column, const char* what)
{
    command->add_option(name, column, what)
        ->required()
        ->check(CLI::IsMember({"web", "remark"}))
        ->option_text("web|remark REQUIRED");
}

} // namespace

int runHvl(int argc, char** argv)
{
    CLI::App app{"hvl: work with Havenlist collection files (*.hvl) from the command line.", "hvl"};
    app.require_subcommand(1);

    std::string file, output, text, web, remark;
    std::string columnName;
    int copies = 1;

    auto* check = app.add_subcommand("check", "Open FILE as the program does and print its number of entries.");
    check->add_option("FILE", file, "Collection file")->required();

    auto* list = app.add_subcommand("list", "Print the printed listing's lines.");
    list->add_option("--copies", copies, "Number of copies of the entry lines")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    list->add_option("FILE", file, "Collection file")->required();

    auto* sort = app.add_subcommand("sort", "Sort the entries by a column and save.");
    addColumnOption(sort, "--by", columnName, "Column to sort by");
    sort->add_option("FILE", file, "Collection file")->required();
    sort->add_option("-o,--output", output, "Save here instead of back to FILE");

    auto* find = app.add_subcommand("find", "Print the number of the first entry whose cell holds TEXT.");
    addColumnOption(find, "--in", columnName, "Column to search");
    find->add_option("TEXT", text, "Text to look for")->required();
    find->add_option("FILE", file, "Collection file")->required();

    auto* copy = app.add_subcommand("copy", "Open FILE and save it as OUT.");
    copy->add_option("FILE", file, "Collection file")->required();
    copy->add_option("OUT", output, "File to save to")->required();

    auto* add = app.add_subcommand("add", "Append an entry and save; a missing FILE starts as a new collection.");
    add->add_option("FILE", file, "Collection file")->required();
    add->add_option("WEB", web, "Web address")->required();
    add->add_option("REMARK", remark, "Remark");

    ImportRequest importRequest;
    auto* import = app.add_subcommand("import",
        "Bring the links of bookmark files into a collection: address as the web address, title as the remark.");
    import->add_option("SOURCE", importRequest.sources,
                       "Bookmark files, recognised by content: Netscape HTML (every browser's export), a Chromium "
                       "Bookmarks file (JSON), a Firefox places.sqlite, XBEL")
        ->required();
    auto* importOutput = import->add_option("-o,--output", importRequest.output, "New collection file to write");
    auto* importInto = import->add_option("--into", importRequest.into,
        "Collection to add the links it does not hold yet to (a missing file starts as a new collection)");
    importOutput->excludes(importInto);
    import->add_flag("--folders", importRequest.folders, "Remarks as \"Folder/Sub: Title\"");

    std::string exportFormat;
    auto* exportCommandLine = app.add_subcommand("export",
        "Write the entries with an address as a bookmark file that browsers and bookmark tools import.");
    exportCommandLine->add_option("FILE", file, "Collection file")->required();
    exportCommandLine->add_option("-o,--output", output, "Bookmark file to write (.xbel: XBEL, otherwise HTML)")->required();
    exportCommandLine->add_option("--format", exportFormat, "html or xbel, whatever OUT's name")
        ->check(CLI::IsMember({"html", "xbel"}));

    auto* duplicates = app.add_subcommand("duplicates", "List each web address held by more than one entry, with the entries' numbers.");
    duplicates->add_option("FILE", file, "Collection file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? kSuccess : kRefused;
    }

    if (import->parsed() && importRequest.output.empty() && importRequest.into.empty()) {
        std::cerr << "import: -o OUT or --into FILE is required\n" << import->help();
        return kRefused;
    }

    const int column = columnName == "remark" ? kRemarkColumn : kWebColumn;
    try {
        if (check->parsed())
            checkCommand(file, std::cout);
        else if (list->parsed())
            listCommand(file, copies, std::cout);
        else if (sort->parsed())
            sortCommand(file, column, output);
        else if (find->parsed())
            findCommand(file, column, text, std::cout);
        else if (copy->parsed())
            copyCommand(file, output);
        else if (add->parsed())
            addCommand(file, web, remark);
        else if (import->parsed())
            importCommand(importRequest, std::cerr);
        else if (exportCommandLine->parsed())
            exportCommand(file, output, exportFormat, std::cerr);
        else if (duplicates->parsed())
            duplicatesCommand(file, std::cout);
        std::cout.flush();
        if (!std::cout)
            throw IoError::fromErrno(errno ? errno : EIO);
    } catch (const Refusal& e) {
        std::cerr << e.what() << '\n';
        return kRefused;
    } catch (const IoError& e) {
        std::cerr << asShownInErrorBox(e.what()) << '\n';
        return kIoFailure;
    } catch (const std::exception& e) {
        std::cerr << asShownInErrorBox(e.what()) << '\n';
        return kIoFailure;
    }
    return kSuccess;
}

} // namespace havenlist::cli
