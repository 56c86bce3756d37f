// The floor under an import: the parsing library a reader is built on, reading the source to
// its end with the reader's own settings and doing nothing with what it reads (no handler work,
// no links, no collection). An import cannot take less than this; scripts/bench-import.sh times
// it in the same turns as the import rows.
//   parser_floors json|jsonlz4|xml|csv|places SOURCE
// Exits 1 when the library stops before the end, so that a floor never reads as measured when
// it was not.

#include "bookmarks/FirefoxPlacesReader.h"

#include <csv.h>
#include <libxml/parser.h>
#include <lz4.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The whole file, mapped as the readers map theirs.
std::string_view mapped(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0)
        return {};
    void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                   MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    return p == MAP_FAILED ? std::string_view()
                           : std::string_view(static_cast<const char*>(p),
                                              static_cast<std::size_t>(st.st_size));
}

bool json(std::string_view bytes)
{
    rapidjson::MemoryStream stream(bytes.data(), bytes.size());
    rapidjson::BaseReaderHandler<> nothing;
    rapidjson::Reader reader;
    return !reader.Parse<rapidjson::kParseIterativeFlag>(stream, nothing).IsError();
}

// "mozLz40\0", the unpacked size (4 bytes, little-endian), one LZ4 block.
bool jsonlz4(std::string_view bytes)
{
    if (bytes.size() < 12)
        return false;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= std::uint32_t{static_cast<unsigned char>(bytes[8 + i])} << (8 * i);
    std::string unpacked(size, '\0');
    const int got =
        LZ4_decompress_safe(bytes.data() + 12, unpacked.data(), static_cast<int>(bytes.size() - 12),
                            static_cast<int>(size));
    return got == static_cast<int>(size) && json(unpacked);
}

// libxml2's push parser with the readers' options and blocks of the size they hand it.
bool xml(std::string_view bytes)
{
    constexpr std::size_t kBlock = 512;
    xmlSAXHandler nothing;
    xmlSAXVersion(&nothing, 2);
    nothing.startElementNs = nullptr;
    nothing.endElementNs = nullptr;
    nothing.characters = nullptr;
    nothing.ignorableWhitespace = nullptr;
    const std::size_t first = std::min<std::size_t>(4, bytes.size());
    xmlParserCtxtPtr parser =
        xmlCreatePushParserCtxt(&nothing, nullptr, bytes.data(), static_cast<int>(first), nullptr);
    if (!parser)
        return false;
    parser->dictNames = 1;
    xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR |
                                  XML_PARSE_NOWARNING);
    bool ok = true;
    for (std::size_t at = first; ok && at < bytes.size(); at += kBlock)
        ok = xmlParseChunk(parser, bytes.data() + at,
                           static_cast<int>(std::min(kBlock, bytes.size() - at)), 0) == 0;
    ok = ok && xmlParseChunk(parser, nullptr, 0, 1) == 0 && parser->wellFormed;
    xmlFreeParserCtxt(parser);
    return ok;
}

bool csv(std::string_view bytes)
{
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return false;
    csv_set_blk_size(&parser, 64 * 1024);
    const bool ok =
        csv_parse(&parser, bytes.data(), bytes.size(), nullptr, nullptr, nullptr) == bytes.size() &&
        csv_fini(&parser, nullptr, nullptr, nullptr) == 0;
    csv_free(&parser);
    return ok;
}

// The places reader's query, every row stepped and its texts fetched.
bool places(const char* path)
{
    sqlite3* db = nullptr;
    const std::string uri = std::string("file:") + path + "?immutable=1";
    bool ok = sqlite3_open_v2(uri.c_str(), &db,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    sqlite3_stmt* rows = nullptr;
    ok = ok && sqlite3_prepare_v2(db, havenlist::bookmarks::kPlacesItemsQuery, -1, &rows,
                                  nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    std::size_t seen = 0;
    while (ok && (rc = sqlite3_step(rows)) == SQLITE_ROW)
        for (int column = 3; column < 6; ++column) {
            sqlite3_column_text(rows, column);
            seen += static_cast<std::size_t>(sqlite3_column_bytes(rows, column));
        }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return ok && rc == SQLITE_DONE && seen > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: parser_floors json|jsonlz4|xml|csv|places SOURCE\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    bool ok = false;
    if (mode == "places") {
        ok = places(argv[2]);
    } else {
        const std::string_view bytes = mapped(argv[2]);
        ok = !bytes.empty() && (mode == "json"      ? json(bytes)
                                : mode == "jsonlz4" ? jsonlz4(bytes)
                                : mode == "xml"     ? xml(bytes)
                                : mode == "csv"     ? csv(bytes)
                                                    : false);
    }
    if (!ok)
        std::fprintf(stderr, "parser_floors: %s did not read %s to its end\n", argv[1], argv[2]);
    return ok ? 0 : 1;
}
