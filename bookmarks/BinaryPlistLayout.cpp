#include "bookmarks/BinaryPlistLayout.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/TextEncoding.h"

namespace havenlist::bookmarks {
namespace {

constexpr std::size_t kHeader = 8, kTrailer = 32;

} // namespace

void BinaryPlistLayout::damaged(const std::string& why)
{
    throw DamagedBookmarkFile("binary property list: " + why);
}

BinaryPlistLayout::BinaryPlistLayout(std::string_view bytes) : bytes_(bytes)
{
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
    if (tableAt_ < kHeader || tableAt_ > trailer || count_ == 0 ||
        count_ > (trailer - tableAt_) / offsetSize_)
        damaged("its offset table does not fit in the file");
    if (top_ >= count_)
        damaged("its top object does not exist");
}

std::size_t BinaryPlistLayout::offsetOf(std::uint64_t object) const
{
    const std::uint64_t offset = bigEndian(tableAt_ + object * offsetSize_, offsetSize_);
    if (offset < kHeader || offset >= tableAt_)
        damaged("an object lies outside the object area");
    return offset;
}

unsigned BinaryPlistLayout::typeOf(std::uint64_t object) const
{
    return static_cast<unsigned char>(bytes_[offsetOf(object)]) >> 4;
}

BinaryPlistLayout::Head BinaryPlistLayout::headAt(std::size_t offset) const
{
    const unsigned char marker = static_cast<unsigned char>(bytes_[offset]);
    Head h{static_cast<unsigned>(marker >> 4), offset + 1, marker & 0xFu};
    if (h.count == 0xF) {
        // The length follows as an integer object of 1, 2, 4 or 8 bytes.
        if (h.at >= tableAt_ || (static_cast<unsigned char>(bytes_[h.at]) >> 4) != 1)
            damaged("a length is not an integer");
        const std::size_t size = std::size_t{1} << (bytes_[h.at] & 0xF);
        if (size > 8 || h.at + 1 + size > tableAt_)
            damaged("a length does not fit in the file");
        h.count = bigEndian(h.at + 1, size);
        h.at += 1 + size;
    }
    return h;
}

BinaryPlistLayout::Refs BinaryPlistLayout::refsOf(std::uint64_t object) const
{
    const std::size_t offset = offsetOf(object);
    const unsigned type = static_cast<unsigned char>(bytes_[offset]) >> 4;
    if (type != 0xA && type != 0xC && type != 0xD)
        return {};
    const Head h = headAt(offset);
    const std::uint64_t refs = type == 0xD ? h.count * 2 : h.count;
    if (h.count > (tableAt_ - h.at) / refSize_ || refs > (tableAt_ - h.at) / refSize_)
        damaged("a container holds more references than the file has room for");
    return {true, h.at, refs, type};
}

BinaryPlistLayout::Head BinaryPlistLayout::stringHead(std::uint64_t object) const
{
    const Head h = head(object);
    if (h.type != 0x5 && h.type != 0x6)
        return {};
    const std::uint64_t unit = h.type == 0x5 ? 1 : 2;
    if (h.count > (tableAt_ - h.at) / unit)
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
    if (h.type == 0x5)
        return bytes_.substr(h.at, h.count);
    // Written in place: a unit gives at most three bytes, a pair of them four.
    room.resize(3 * h.count);
    char* out = room.data();
    for (std::uint64_t i = 0; i < h.count; ++i) {
        const auto c = static_cast<char32_t>(bigEndian(h.at + 2 * i, 2));
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < h.count) {
            const auto next = static_cast<char32_t>(bigEndian(h.at + 2 * (i + 1), 2));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out = putUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        out = putUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
    }
    room.resize(static_cast<std::size_t>(out - room.data()));
    return room;
}

std::uint64_t BinaryPlistLayout::textSize(std::uint64_t object) const
{
    try {
        const Head h = stringHead(object);
        return h.type == 0x6 ? 2 * h.count : h.count;
    } catch (const DamagedBookmarkFile&) {
        return 0; // refused by whatever reads it
    }
}

bool BinaryPlistLayout::textIs(std::uint64_t object, std::string_view ascii) const
{
    const Head h = head(object);
    if (h.type == 0x5)
        return h.count == ascii.size() && h.count <= tableAt_ - h.at &&
               bytes_.substr(h.at, h.count) == ascii;
    std::string room;
    return h.type == 0x6 && text(object, room) == ascii;
}

} // namespace havenlist::bookmarks
