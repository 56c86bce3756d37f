/*
 * Tests escapedField in two ways. A table gives cells with the exact field each must become, which
 * fixes the spelling of the escapes and the bytes that stay as they are. Random cells then go
 * through escapedField and back through unescaped, and the field in between is scanned for control
 * characters left in it. The scan steps by utf8SequenceAt, since a byte 0x80..0x9F is a control
 * when alone but not inside a longer character.
 */
#include "bookmarks/TextEncoding.h"
#include "cli/LineEscape.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

using havenlist::cli::escapedField;

namespace {

struct EscapeCase {
    const char* name;
    std::string cell;
    std::string field;
};

// GoogleTest finds this by argument-dependent lookup; without it a failed case would show the
// struct as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class LineEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(LineEscape, ShowsTheCellAsOneField)
{
    EXPECT_EQ(escapedField(GetParam().cell), GetParam().field);
}

// Literals are split where a hex digit follows a hex escape, since C++ would take it in: \x9b31mb
// would begin with the single escape \x9b31. The cell with a NUL gives its length, as a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cells, LineEscape,
    testing::Values(
        EscapeCase{"Plain", "https://www.example.org/a?b=c#d", "https://www.example.org/a?b=c#d"},
        EscapeCase{"Empty", "", ""}, EscapeCase{"Backslash", "C:\\links\\", "C:\\\\links\\\\"},
        EscapeCase{"LineBreaksAndTabs", "a\tb\nc\r\nd", "a\\tb\\nc\\r\\nd"},
        EscapeCase{"TerminalTitleAndClear", "x\x1b]0;owned\x07\x1b[2J",
                   "x\\x1b]0;owned\\x07\\x1b[2J"},
        EscapeCase{"NulAndDel", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        EscapeCase{"EveryOtherC0", "\x01\x08\x0b\x0c\x1a\x1f", "\\x01\\x08\\x0b\\x0c\\x1a\\x1f"},
        // U+009B, the one-character CSI, written in UTF-8.
        EscapeCase{"C1InUtf8",
                   "a\xc2\x9b"
                   "31mb\xc2\x80",
                   "a\\xc2\\x9b"
                   "31mb\\xc2\\x80"},
        // Windows-1252 text: its bytes 0x80..0x9F are C1 controls to an 8-bit terminal.
        EscapeCase{"C1BytesOutsideUtf8", "\x93quoted\x94 \x80", "\\x93quoted\\x94 \\x80"},
        // Bytes 0x80..0x9F inside longer UTF-8 characters are no controls.
        EscapeCase{"Utf8Kept",
                   "\xe2\x82\xac \xe2\x80\x94 b\xc3\xbc"
                   "cher \xf0\x9f\x94\x97",
                   "\xe2\x82\xac \xe2\x80\x94 b\xc3\xbc"
                   "cher \xf0\x9f\x94\x97"},
        EscapeCase{"NoBreakSpaceKept",
                   "a\xc2\xa0"
                   "b",
                   "a\xc2\xa0"
                   "b"},
        EscapeCase{"Windows1252LettersKept",
                   "b\xfc"
                   "cher \xe9t\xe9",
                   "b\xfc"
                   "cher \xe9t\xe9"},
        EscapeCase{"LeadByteCutShort", "a\xc2", "a\xc2"},
        EscapeCase{"LeadByteBeforeAControl", "\xc2\x1b[2J", "\xc2\\x1b[2J"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// The field read back: each escape stands for one byte.
std::string unescaped(const std::string& field)
{
    std::string cell;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            cell += field[i];
            continue;
        }
        const char kind = field.at(++i);
        if (kind == 'x') {
            // For \x1b, i stands on the x: the two digits give 0x1b, and i moves to the b so that
            // the loop's own step passes it.
            cell += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // A kind other than t, n and r stands for itself, which turns a doubled backslash into
            // one.
            cell += kind == 't' ? '\t' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind;
        }
    }
    return cell;
}

// Random cells of every byte: the field holds no control of any kind (C0, DEL, C1 in UTF-8, a
// lone byte 0x80..0x9F), and reads back as the cell.
TEST(LineEscape, FormIsUnambiguousAndReversible)
{
    std::mt19937 random(21);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string cell(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : cell)
            c = static_cast<char>(byte(random));
        const std::string field = escapedField(cell);
        ASSERT_EQ(unescaped(field), cell) << testing::PrintToString(cell);
        for (std::size_t i = 0; i < field.size();) {
            const auto c = static_cast<unsigned char>(field[i]);
            const std::size_t sequence = havenlist::bookmarks::utf8SequenceAt(field, i);
            ASSERT_FALSE(c < 0x20 || c == 0x7F) << testing::PrintToString(field);
            ASSERT_FALSE(sequence == 0 && c >= 0x80 && c < 0xA0) << testing::PrintToString(field);
            // U+0080..U+009F are C2 80..C2 9F in UTF-8; C2 A0, the no-break space, passes.
            ASSERT_FALSE(sequence == 2 && c == 0xC2 &&
                         static_cast<unsigned char>(field[i + 1]) < 0xA0)
                << testing::PrintToString(field);
            // A byte that starts no sequence still moves i by one, or the loop would not end.
            i += sequence == 0 ? 1 : sequence;
        }
    }
}

} // namespace
