#include "bookmarks/SourceInput.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/TextEncoding.h"

#include <algorithm>

namespace havenlist::bookmarks {

std::string SourceInput::readAll(std::size_t most) const
{
    auto tooLarge = [most] {
        return DamagedBookmarkFile("the file is larger than the " + std::to_string(most) +
                                   " bytes its reader takes");
    };
    if (size > most || head.size() > most)
        throw tooLarge();
    std::string bytes;
    bytes.reserve(std::max(size, head.size()));
    bytes.assign(head);
    if (!more)
        return bytes;
    constexpr std::size_t kBlock = 1 << 20;
    while (true) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kBlock);
        const std::size_t n = (*more)(bytes.data() + at, kBlock);
        bytes.resize(at + n);
        if (n == 0)
            return bytes;
        if (bytes.size() > most)
            throw tooLarge();
    }
}

JsonBlockStream::JsonBlockStream(const SourceInput& input)
    : more_(input.more), begin_(input.head.data()), at_(begin_), end_(begin_ + input.head.size())
{
    if (at_ == end_)
        refill();
}

void JsonBlockStream::refill()
{
    if (!more_)
        return;
    before_ += static_cast<std::size_t>(end_ - begin_);
    block_.resize(64 * 1024);
    block_.resize((*more_)(block_.data(), block_.size()));
    begin_ = at_ = block_.data();
    end_ = at_ + block_.size();
}

std::string readUpTo(FileHandle& file, std::size_t most)
{
    std::string bytes(most, '\0');
    std::size_t got = 0;
    while (got < most) {
        const std::size_t n = file.readSome(bytes.data() + got, most - got);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

std::string_view utf8Cell(std::string_view text, std::string& room)
{
    if (isUtf8(text))
        return text;
    room = utf8FromAnyBytes(text);
    return room;
}

} // namespace havenlist::bookmarks
