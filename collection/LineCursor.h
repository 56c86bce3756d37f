#pragma once

#include <cstring>
#include <string_view>

namespace havenlist {

// Cuts bytes into the collection file's lines: a line runs to the next CR, which it consumes
// together with an LF right after it; a lone LF stays in the text. Past the end every line is
// empty. The bytes given must already stop before a SUB, which ends the file for the reader.
class LineCursor {
public:
    LineCursor() = default;
    explicit LineCursor(std::string_view bytes)
        : pos_(bytes.data()), end_(bytes.data() + bytes.size())
    {
    }

    std::string_view next()
    {
        if (pos_ >= end_)
            return {};
        const char* start = pos_;
        const auto* cr = static_cast<const char*>(
            std::memchr(start, '\r', static_cast<std::size_t>(end_ - start)));
        if (!cr) {
            pos_ = end_;
            return {start, static_cast<std::size_t>(end_ - start)};
        }
        pos_ = cr + 1;
        if (pos_ < end_ && *pos_ == '\n')
            ++pos_;
        return {start, static_cast<std::size_t>(cr - start)};
    }

    // Whether every line has been taken; next() then gives empty lines only.
    bool atEnd() const { return pos_ >= end_; }

    // How far the cursor has come from `base`, the start of the bytes it was given.
    std::size_t offsetFrom(const char* base) const { return static_cast<std::size_t>(pos_ - base); }

private:
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
};

} // namespace havenlist
