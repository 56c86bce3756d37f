#pragma once

#include <cstddef>

namespace havenlist::bookmarks {

// What browsers' JSON readers take and RapidJSON refuses, made readable as the text passes by,
// in place and without moving a byte (so that a refusal still names the right offset):
// - a lone surrogate escape (\uD800 without its pair, as JavaScript writes a string it cut in
//   the middle of a pair) becomes \uFFFD, the replacement character;
// - a number beyond a double's range (1e400, an integer of 400 digits) loses the digits that
//   take it there (they become blanks). No reader uses the numbers of a bookmark file.
// Everything else, valid or not, is left as it is.
class JsonLeniency {
public:
    // Rewrites text[0, size) and returns how many of its bytes are settled. The rest, the start
    // of an escape whose pair may follow, must come again at the front of the next call; `last`
    // says that nothing follows, and then every byte is settled.
    std::size_t pass(char* text, std::size_t size, bool last);

private:
    enum class State { Outside, InString, Integer, Fraction, ExponentSign, Exponent, Cut };

    std::size_t escape(char* text, std::size_t at, std::size_t size, bool last);

    State state_ = State::Outside;
    int digits_ = 0; // of the number's integer part or exponent so far
};

} // namespace havenlist::bookmarks
