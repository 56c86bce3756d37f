// hvl's saves never open a collection to anyone its file keeps out: not another user watching
// the folder while the new file is written, not the users and groups of the folder's default
// ACL; the file's ACL and extended attributes come through, and a file its user may write in a
// folder that takes no new file is saved in place.
#include "cli/support/HvlRun.h"
#include "support/SystemSteps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using havenlist::test::aclCapableBase;
using havenlist::test::asNobody;
using havenlist::test::collectionBytes;
using havenlist::test::CommandResult;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::ImmutableFolder;
using havenlist::test::mustRun;
using havenlist::test::protectionOf;
using havenlist::test::readBytes;
using havenlist::test::runCommand;
using havenlist::test::runHvl;
using havenlist::test::runHvlWithin;
using havenlist::test::RunLimits;
using havenlist::test::startCommand;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

using Clock = std::chrono::steady_clock;

Entries manyEntries(int count)
{
    Entries entries;
    for (int i = 1; i <= count; ++i)
        entries.emplace_back("https://example.org/reading/" + std::to_string(i),
                             "remark of entry " + std::to_string(i) + " " + std::string(40, '.'));
    return entries;
}

// Another user's program watching a folder (cli/support/temporary_watcher.py run as nobody): it
// tries to open every save's temporary file the moment it appears, and ends when its standard
// input closes.
class Watcher {
public:
    explicit Watcher(const std::string& folder)
    {
        const std::vector<std::string> command =
            asNobody({HAVENLIST_PYTHON, "-c", readBytes(HAVENLIST_WATCHER), folder});
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make pipes");
        input_ = in[1];
        output_ = out[0];
        try {
            child_ = startCommand(command, in[0], out[1]);
        } catch (...) {
            ::close(in[0]);
            ::close(out[1]);
            throw;
        }
        ::close(in[0]);
        ::close(out[1]);
    }
    ~Watcher() { finish(); }

    // Waits for the watcher to say that its watch is set; false (with what it said) otherwise.
    bool watching(std::string& said)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (said_.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0 && !readSome())
                break;
        }
        said = said_;
        return said_.rfind("watching\n", 0) == 0;
    }

    // Ends the watcher and gives everything it said.
    std::string finish()
    {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
            while (readSome()) {
            }
            ::close(output_);
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
        return said_;
    }

private:
    bool readSome()
    {
        char block[4096];
        ssize_t n;
        do
            n = ::read(output_, block, sizeof block);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            said_.append(block, static_cast<std::size_t>(n));
        return n > 0;
    }

    pid_t child_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string said_;
};

TEST(SaveProtection, AnotherUserWatchingTheFolderNeverReadsAPrivateCollection)
{
    constexpr int kSaves = 30;
    WorkDir dir;
    // The folder may be looked into, as a home folder often may; the collection is private.
    ::chmod(dir.path().c_str(), 0755);
    const std::string file = dir.file("private.hvl");
    writeBytes(file, collectionBytes(manyEntries(100'000)));
    ::chmod(file.c_str(), 0600);

    Watcher watcher(dir.path());
    std::string said;
    ASSERT_TRUE(watcher.watching(said)) << "the watcher did not start: " << said;
    for (int i = 1; i <= kSaves; ++i) {
        const HvlResult r = runHvl({"add", file, "https://example.org/added/" + std::to_string(i)});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    said = watcher.finish();

    int opened = -1, denied = -1, gone = -1;
    long long read = -1;
    const std::size_t last = said.rfind("opened ");
    ASSERT_NE(last, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + last, "opened %d denied %d gone %d read %lld", &opened,
                          &denied, &gone, &read),
              4)
        << said;
    EXPECT_EQ(opened, 0) << "another user opened " << opened << " of " << kSaves
                         << " temporary files and read " << read << " bytes of the collection";
    EXPECT_EQ(opened + denied + gone, kSaves) << said;
    // Most temporaries must have been tried while they still had their name, or the watcher
    // proved nothing.
    EXPECT_GE(denied + opened, kSaves / 3) << said;

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entriesIn(file).size(), 100'000u + kSaves);
}

struct AclCase {
    const char* name;
    bool fileAcl;       // the file grants nobody reading through an ACL entry
    bool folderDefault; // the folder's default ACL grants nobody reading and writing
};

struct Command {
    const char* name;
    std::vector<std::string> args; // "@" stands for the file
    Entries after;
};

const Entries kUnsorted = {{"https://c.example/", "third"},
                           {"https://a.example/", "first"},
                           {"https://b.example/", "second"}};

void PrintTo(const AclCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(const Command& c, std::ostream* out)
{
    *out << c.name;
}

class SaveKeepsProtection : public testing::TestWithParam<std::tuple<AclCase, Command>> {};

TEST_P(SaveKeepsProtection, AclAttributesAndModeComeThroughTheSave)
{
    const auto& [c, command] = GetParam();
    WorkDir dir(aclCapableBase());
    const std::string file = dir.file("list.hvl");
    writeBytes(file, collectionBytes(kUnsorted));
    ::chmod(file.c_str(), 0600);
    if (c.folderDefault)
        mustRun({"setfacl", "-d", "-m", "u:65534:rw", dir.path()});
    if (c.fileAcl)
        mustRun({"setfacl", "-m", "u:65534:r", file});
    mustRun(
        {"setfattr", "-n", "user.xdg.origin.url", "-v", "https://example.org/lists/reading", file});
    const std::string protection = protectionOf(file);
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    std::vector<std::string> args = command.args;
    for (std::string& arg : args)
        if (arg == "@")
            arg = file;
    const HvlResult r = runHvl(args);
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(entriesIn(file), command.after);
    EXPECT_EQ(protectionOf(file), protection);
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino) << "the save was meant to replace the file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveKeepsProtection,
    testing::Combine(
        testing::Values(AclCase{"NamedUserEntry", true, false},
                        AclCase{"FolderDefaultAcl", false, true}, AclCase{"Both", true, true}),
        testing::Values(
            Command{"Add",
                    {"add", "@", "https://d.example/", "fourth"},
                    {kUnsorted[0], kUnsorted[1], kUnsorted[2], {"https://d.example/", "fourth"}}},
            Command{
                "Sort", {"sort", "--by", "web", "@"}, {kUnsorted[1], kUnsorted[2], kUnsorted[0]}})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class ReadOnlyFolder : public testing::TestWithParam<Command> {};

TEST_P(ReadOnlyFolder, AWritableFileIsSavedInPlace)
{
    const Command& command = GetParam();
    WorkDir dir;
    const std::string folder = dir.file("shared");
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/list.hvl";
    const std::string otherName = dir.file("same-list.hvl");
    writeBytes(file, collectionBytes(kUnsorted));
    ASSERT_EQ(::link(file.c_str(), otherName.c_str()), 0);
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    HvlResult r, elsewhere;
    {
        ImmutableFolder frozen(folder);
        std::vector<std::string> args = command.args;
        for (std::string& arg : args)
            if (arg == "@")
                arg = file;
        r = runHvl(args);
        // A new file there is still refused.
        elsewhere = runHvl({"copy", file, folder + "/copy.hvl"});
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesIn(file), command.after);
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Written in place, the file's other name shows the new content too.
    EXPECT_EQ(readBytes(otherName), readBytes(file));
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_EQ(elsewhere.err, "File access denied.\n");
    EXPECT_EQ(std::filesystem::exists(folder + "/copy.hvl"), false);
}

// Written in place, a save that the process's file size limit would cut is refused before the
// file is touched: claiming room ahead does not meet that limit.
TEST(ReadOnlyFolderLimits, AFileSizeLimitStopsTheSaveBeforeTheFileIsTouched)
{
    WorkDir dir;
    const std::string folder = dir.file("shared");
    std::filesystem::create_directory(folder);
    const std::string file = folder + "/list.hvl";
    writeBytes(file, collectionBytes(manyEntries(1000)));
    const std::string before = readBytes(file);

    HvlResult r;
    {
        ImmutableFolder frozen(folder);
        RunLimits limits;
        limits.fileSize = before.size() + 100;
        r = runHvlWithin({"add", file, "https://example.org/" + std::string(4000, 'a'), "r"},
                         limits);
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Disk full.\n");
    EXPECT_EQ(readBytes(file), before);
}

// Another user who may write the file (here: everyone may) saves it in a folder they may write
// in, sticky as /tmp is or not: the file stays its owner's, in its group, under its one inode.
class OthersFile : public testing::TestWithParam<mode_t> {};

TEST_P(OthersFile, IsSavedInPlaceAndStaysItsOwners)
{
    WorkDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("shared");
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), GetParam());
    const std::string file = folder + "/list.hvl";
    writeBytes(file, collectionBytes(kUnsorted));
    ::chmod(file.c_str(), 0646);
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const CommandResult r = runCommand(asNobody(
        {std::string(HAVENLIST_BIN_DIR) + "/hvl", "add", file, "https://d.example/", "fourth"}));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(
        entriesIn(file),
        Entries({kUnsorted[0], kUnsorted[1], kUnsorted[2], {"https://d.example/", "fourth"}}));
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path(), file) << "a temporary was left";
}

INSTANTIATE_TEST_SUITE_P(Folders, OthersFile, testing::Values(0777, 01777), [](const auto& info) {
    return std::string(info.param & S_ISVTX ? "Sticky" : "Open");
});

INSTANTIATE_TEST_SUITE_P(
    Commands, ReadOnlyFolder,
    testing::Values(
        Command{"Add",
                {"add", "@", "https://d.example/", "fourth"},
                {kUnsorted[0], kUnsorted[1], kUnsorted[2], {"https://d.example/", "fourth"}}},
        Command{"Sort", {"sort", "--by", "web", "@"}, {kUnsorted[1], kUnsorted[2], kUnsorted[0]}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
