/*
 * Reads the trailer at the end of a binary property list and from then on finds objects through
 * the offset table it describes. The constructor must accept the trailer before anything else
 * runs, since the later lookups rely on its sizes, count and table position without testing them
 * again. An object number goes through offsetOf to its marker byte, then headAt gives where its
 * contents start and how long they are, and fitsBeforeTable holds them short of the table.
 * Containers come back as positions of references, strings as UTF-8 views.
 */
#include "bookmarks/BinaryPlistLayout.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/TextEncoding.h"

namespace havenlist::bookmarks {
namespace {

constexpr std::size_t kTrailer = 32;
// The bits of four UTF-16 units read as one word that are all 0 when each unit is ASCII: the
// high byte of each unit, and the top bit of its low byte.
constexpr std::uint64_t kNotAsciiUnits =
    std::endian::native == std::endian::little ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;

} // namespace

void BinaryPlistLayout::damaged(const std::string& why)
{
    throw DamagedBookmarkFile("binary property list: " + why);
}

BinaryPlistLayout::BinaryPlistLayout(std::string_view bytes) : bytes_(bytes)
{
    // Keeps the subtraction below from wrapping and the trailer reads inside the file.
    if (bytes.size() < kHeader + kTrailer)
        damaged("the file is too short for its trailer");
    const std::size_t trailer = bytes.size() - kTrailer;
    offsetSize_ = static_cast<unsigned char>(bytes[trailer + 6]);
    refSize_ = static_cast<unsigned char>(bytes[trailer + 7]);
    count_ = bigEndian(trailer + 8, 8);
    top_ = bigEndian(trailer + 16, 8);
    tableAt_ = bigEndian(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
        damaged("its trailer gives impossible sizes");
    // The order matters: the table must start no later than the trailer before the two are
    // subtracted. Dividing avoids a product that a huge count could overflow: 10 bytes of table
    // with 2-byte offsets allow at most 5 objects.
    if (tableAt_ < kHeader || tableAt_ > trailer || count_ == 0 ||
        count_ > (trailer - tableAt_) / offsetSize_)
        damaged("its offset table does not fit in the file");
    // offsetOf does not test its object number, so the top object is checked here and the others
    // in ref().
    if (top_ >= count_)
        damaged("its top object does not exist");
}

unsigned BinaryPlistLayout::typeOf(std::uint64_t object) const
{
    return static_cast<unsigned char>(bytes_[offsetOf(object)]) >> 4;
}

BinaryPlistLayout::Refs BinaryPlistLayout::refsOf(std::uint64_t object) const
{
    const std::size_t offset = offsetOf(object);
    const unsigned type = static_cast<unsigned char>(bytes_[offset]) >> 4;
    if (type != 0xA && type != 0xC && type != 0xD)
        return {};
    return refsAt(offset, type);
}

BinaryPlistLayout::Refs BinaryPlistLayout::refsAt(std::size_t offset, unsigned type) const
{
    const Head h = headAt(offset);
    // Doubling may wrap for a huge count, but fitsBeforeTable also tests the undoubled h.count,
    // which then fails.
    const std::uint64_t refs = type == 0xD ? h.count * 2 : h.count;
    if (!fitsBeforeTable(h, refs, refSize_))
        damaged("a container holds more references than the file has room for");
    return {true, h.at, refs, type};
}

BinaryPlistLayout::Contents BinaryPlistLayout::contentsOf(std::uint64_t object) const
{
    const std::size_t offset = offsetOf(object);
    const unsigned type = static_cast<unsigned char>(bytes_[offset]) >> 4;
    if (type == 0xA || type == 0xC || type == 0xD)
        return {refsAt(offset, type), 0};
    if (type != 0x5 && type != 0x6)
        return {};
    // Only a string's bad length is swallowed here; a bad offset or a damaged container has
    // already thrown.
    try {
        const Head h = headAt(offset);
        const std::uint64_t unit = type == 0x5 ? 1 : 2;
        return {{}, fitsBeforeTable(h, h.count, unit) ? unit * h.count : 0};
    } catch (const DamagedBookmarkFile&) {
        return {}; // refused by whatever reads it
    }
}

BinaryPlistLayout::Head BinaryPlistLayout::stringHead(std::uint64_t object) const
{
    const Head h = head(object);
    if (h.type != 0x5 && h.type != 0x6)
        return {};
    const std::uint64_t unit = h.type == 0x5 ? 1 : 2;
    if (!fitsBeforeTable(h, h.count, unit))
        damaged("a string does not fit in the file");
    return h;
}

std::uint64_t BinaryPlistLayout::textLength(std::uint64_t object) const
{
    return stringHead(object).count;
}

std::string_view BinaryPlistLayout::text(std::uint64_t object, std::string& room) const
{
    const Head h = stringHead(object);
    if (h.type == 0)
        return {};
    // This view points into the file's bytes and leaves `room` untouched; a converted text points
    // into `room` and lasts only until that is next changed.
    if (h.type == 0x5)
        return bytes_.substr(h.at, h.count);
    // Written in place: a unit gives at most three bytes, a pair of them four. The room only
    // grows, so that a walk converting many texts does not clear it for each.
    if (room.size() < 3 * h.count)
        room.resize(3 * h.count);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes_.data() + h.at);
    const auto* const end = in + 2 * h.count;
    char* const start = room.data();
    char* out = start;
    while (in != end) {
        // Runs of ASCII, four units at a time: every high byte 0, every low byte below 0x80.
        while (end - in >= 8) {
            if (words::wordAt(reinterpret_cast<const char*>(in)) & kNotAsciiUnits)
                break;
            out[0] = static_cast<char>(in[1]);
            out[1] = static_cast<char>(in[3]);
            out[2] = static_cast<char>(in[5]);
            out[3] = static_cast<char>(in[7]);
            out += 4;
            in += 8;
        }
        if (in == end)
            break;
        const char32_t c = char32_t{in[0]} << 8 | in[1];
        in += 2;
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && in != end) {
            const char32_t next = char32_t{in[0]} << 8 | in[1];
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // For example, the units 0xD83D 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                out = putUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                in += 2;
                continue;
            }
        }
        // A high surrogate without its partner consumes one unit only, so the unit after it is
        // still converted by itself.
        out = putUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    // The length comes from `out`, as `room` may be larger than this text.
    return {start, static_cast<std::size_t>(out - start)};
}

} // namespace havenlist::bookmarks
