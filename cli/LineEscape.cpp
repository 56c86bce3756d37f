/*
 * Rewrites a cell for printing in one pass from left to right, asking utf8SequenceAt at each
 * position how many bytes form a valid character there, 0 meaning none.
 */
#include "cli/LineEscape.h"

#include "bookmarks/TextEncoding.h"

namespace havenlist::cli {
namespace {

void appendHex(std::string& out, unsigned char c)
{
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    // The high four bits come first: 0x1B gives kDigits[1] and kDigits[11], so "\x1b".
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
}

} // namespace

std::string escapedField(std::string_view cell)
{
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size();) {
        const auto c = static_cast<unsigned char>(cell[i]);
        const std::size_t sequence = bookmarks::utf8SequenceAt(cell, i);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F || (sequence == 0 && c >= 0x80 && c < 0xA0)) {
            appendHex(out, c);
        } else if (sequence == 2 && c == 0xC2 && static_cast<unsigned char>(cell[i + 1]) < 0xA0) {
            // U+0080..U+009F, written C2 80..C2 9F.
            appendHex(out, c);
            appendHex(out, static_cast<unsigned char>(cell[i + 1]));
            i += 2;
            continue;
        } else {
            // A byte outside valid UTF-8 is copied alone, so the loop still moves on. A valid
            // sequence is copied whole, so its later bytes are not met by themselves and escaped
            // as C1 bytes.
            const std::size_t kept = sequence == 0 ? 1 : sequence;
            out.append(cell.data() + i, kept);
            i += kept;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace havenlist::cli
