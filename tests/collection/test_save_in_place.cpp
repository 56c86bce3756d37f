// A file its user may write, in a folder that takes no new file, is saved in place: the same
// file with its other names, owner and protection, the new content whole, and on a full disk the
// old content untouched. A new file gets what the system gives every new file in its folder.
#include "collection/Errors.h"
#include "collection/SafeSaveFile.h"
#include "collection/support/TempDir.h"
#include "support/SystemSteps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using havenlist::IoError;
using havenlist::SafeSaveFile;
using havenlist::test::aclCapableBase;
using havenlist::test::ImmutableFolder;
using havenlist::test::kNobody;
using havenlist::test::mustRun;
using havenlist::test::namesIn;
using havenlist::test::readBytes;
using havenlist::test::TempDir;
using havenlist::test::TmpfsMount;
using havenlist::test::writeBytes;

namespace fs = std::filesystem;

namespace {

// Collection bytes of `entries` entries whose cells are `width` bytes long.
std::string collection(int entries, std::size_t width)
{
    std::string bytes = "Havenlist v.1.0\r\n" + std::to_string(entries) + "\r\n";
    for (int i = 0; i < entries; ++i)
        bytes += "https://example.org/" + std::string(width, 'w') + "\r\n" +
                 std::string(width, 'r') + "\r\n";
    return bytes;
}

// 0 when the save succeeded, otherwise its code.
int save(const std::string& path, std::string_view bytes)
{
    try {
        SafeSaveFile file(path);
        file.write(bytes);
        file.commit();
    } catch (const IoError& e) {
        return e.number();
    }
    return 0;
}

// The same save by the user nobody, in a child process.
int saveAsNobody(const std::string& path, std::string_view bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(255);
        ::_exit(save(path, bytes) & 0xff);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ClosedFolder {
    const char* name;
    // Saves `bytes` over `file` while `folder` takes no new file from the saving user; the
    // save's code.
    std::function<int(const std::string& folder, const std::string& file, std::string_view bytes)>
        save;
};

void PrintTo(const ClosedFolder& c, std::ostream* out)
{
    *out << c.name;
}

class InPlace : public testing::TestWithParam<ClosedFolder> {};

TEST_P(InPlace, KeepsTheFileItsNamesAndItsProtection)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("shared");
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    const std::string file = folder + "/list.hvl";
    const std::string otherName = dir.file("same-list.hvl");
    // The new content is much shorter than the old: what is left of the old must go.
    const std::string older = collection(2'000, 50);
    const std::string newer = collection(3, 10);
    writeBytes(file, older);
    ::chmod(file.c_str(), 0640);
    ASSERT_EQ(::link(file.c_str(), otherName.c_str()), 0);
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(GetParam().save(folder, file, newer), 0);

    EXPECT_EQ(readBytes(file), newer);
    EXPECT_EQ(readBytes(otherName), newer);
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"list.hvl"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InPlace,
    testing::Values(ClosedFolder{"Immutable",
                                 [](const std::string& folder, const std::string& file,
                                    std::string_view bytes) {
                                     ImmutableFolder frozen(folder);
                                     return save(file, bytes);
                                 }},
                    ClosedFolder{"NotTheUsersToWrite",
                                 [](const std::string& folder, const std::string& file,
                                    std::string_view bytes) {
                                     if (::geteuid() != 0) {
                                         ::chmod(folder.c_str(), 0555);
                                         const int code = save(file, bytes);
                                         ::chmod(folder.c_str(), 0755);
                                         return code;
                                     }
                                     // Root writes past permission bits: nobody saves its own file
                                     // in root's folder instead.
                                     EXPECT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
                                     const int code = saveAsNobody(file, bytes);
                                     EXPECT_EQ(::chown(file.c_str(), 0, 0), 0);
                                     return code;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InPlaceOnAFullDisk, ClaimsTheRoomFirstAndLeavesTheOldContentWhole)
{
    TempDir dir;
    const std::string place = dir.file("small");
    TmpfsMount small(place, "256k");
    const std::string folder = place + "/shared";
    fs::create_directory(folder);
    const std::string file = folder + "/list.hvl";
    const std::string older = collection(500, 100);      // about 100 KB
    const std::string fits = collection(700, 100);       // about 140 KB
    const std::string tooLarge = collection(1'500, 100); // about 300 KB
    writeBytes(file, older);

    ImmutableFolder frozen(folder);
    EXPECT_EQ(save(file, tooLarge), 101);
    EXPECT_EQ(readBytes(file), older);
    EXPECT_EQ(save(file, fits), 0);
    EXPECT_EQ(readBytes(file), fits);
}

// What a new file gets: the umask's mode, or the folder's default ACL, as any program's new
// file there.
struct NewFileCase {
    const char* name;
    mode_t umask;
    bool folderDefault;
};

void PrintTo(const NewFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class NewFile : public testing::TestWithParam<NewFileCase> {};

TEST_P(NewFile, GetsWhatTheSystemGivesEveryNewFileThere)
{
    const NewFileCase& c = GetParam();
    TempDir dir(aclCapableBase());
    if (c.folderDefault)
        mustRun({"setfacl", "-d", "-m", "u:65534:rw,o::r", dir.path()});
    const mode_t previousUmask = ::umask(c.umask);
    const int code = save(dir.file("list.hvl"), collection(2, 10));
    ::close(::open(dir.file("touched").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    ::umask(previousUmask);
    ASSERT_EQ(code, 0);

    EXPECT_EQ(mustRun({"getfacl", "-c", "-n", "-p", dir.file("list.hvl")}),
              mustRun({"getfacl", "-c", "-n", "-p", dir.file("touched")}));
    struct stat saved {};
    struct stat touched {};
    ASSERT_EQ(::stat(dir.file("list.hvl").c_str(), &saved), 0);
    ASSERT_EQ(::stat(dir.file("touched").c_str(), &touched), 0);
    EXPECT_EQ(saved.st_mode, touched.st_mode);
}

INSTANTIATE_TEST_SUITE_P(Folders, NewFile,
                         testing::Values(NewFileCase{"Umask022", 022, false},
                                         NewFileCase{"Umask077", 077, false},
                                         NewFileCase{"FolderDefaultAcl", 077, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
