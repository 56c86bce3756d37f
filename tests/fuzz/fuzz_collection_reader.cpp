// Feeds arbitrary bytes to the collection reader as a real file. When the signature matches,
// what loaded is saved and read back, and must come back the same, with nothing left unread.
#include "collection/CellTable.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/CountConversion.h"
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "collection reader: %s\n", what);
    std::abort();
}

// One scratch folder per process, in memory when the system has a tmpfs for that, removed when
// the process ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        path_ = std::string(base) + "/havenlist-fuzz-XXXXXX";
        if (!::mkdtemp(path_.data()))
            fail("cannot make a scratch folder");
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

const ScratchFolder scratch;

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        fail("cannot write the input file");
}

// The collection in the file, or nothing when its signature does not match.
std::optional<havenlist::LoadedCollection> read(const std::string& path)
{
    havenlist::CollectionReader reader(path);
    if (!reader.signatureMatches())
        return std::nullopt;
    return reader.load();
}

// Counts up to the reader's bound of ten million are legal even in a tiny file (the missing
// entries load empty), but building millions of them per input would starve the fuzzer; the
// unit tests cover those. The second line ends at the next CR, as the reader cuts it.
bool asksForManyEntries(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t first = bytes.find('\r');
    if (first == std::string_view::npos)
        return false;
    std::size_t start = first + 1;
    if (start < size && bytes[start] == '\n')
        ++start;
    std::string_view line = bytes.substr(start);
    line = line.substr(0, line.find_first_of("\r\x1a"));
    return havenlist::convertCountChecked(line).value > 100'000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (asksForManyEntries(data, size))
        return 0;
    const std::string input = scratch.file("input.hvl");
    const std::string saved = scratch.file("saved.hvl");
    writeFile(input, data, size);

    std::optional<havenlist::LoadedCollection> loaded;
    try {
        loaded = read(input);
    } catch (const havenlist::IoError& e) {
        // The one refusal a readable file may meet: a count beyond what the program takes.
        if (e.number() != 106)
            fail(e.what());
        return 0;
    }
    if (!loaded)
        return 0;
    if (loaded->webCount < 0 || loaded->entries.rowCount() != loaded->webCount)
        fail("the count and the rows loaded differ");

    havenlist::MemoryGrid grid;
    havenlist::CellTable entries = loaded->entries;
    grid.replaceEntryRows(std::move(entries));
    try {
        havenlist::writeCollection(saved, grid, loaded->webCount);
        const std::optional<havenlist::LoadedCollection> again = read(saved);
        if (!again)
            fail("a saved collection lost its signature");
        if (again->webCount != loaded->webCount || !(again->entries == loaded->entries))
            fail("a saved collection read back differently");
        if (again->unread.any())
            fail("a saved collection holds more than its entries");
    } catch (const havenlist::IoError& e) {
        fail(e.what());
    }
    return 0;
}
