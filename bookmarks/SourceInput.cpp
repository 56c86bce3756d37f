/*
 * Feeds a source's head and its on-demand rest to readers, either as one string or as a stream
 * that keeps only a block and the bytes JsonLeniency has not settled. The stream hands out settled
 * bytes alone and refills as soon as they are used up, so an empty settled part means the end.
 */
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
        // The size may be unknown or too small, so the bound is checked again after each block.
        if (bytes.size() > most)
            throw tooLarge();
    }
}

JsonBlockStream::JsonBlockStream(const SourceInput& input) : more_(input.more)
{
    block_.assign(input.head);
    filled_ = block_.size();
    settle(!more_);
    // With nothing settled, Peek() would report the end although more bytes may follow.
    if (end_ == 0)
        refill();
}

void JsonBlockStream::settle(bool last)
{
    end_ = leniency_.pass(block_.data(), filled_, last);
}

void JsonBlockStream::refill()
{
    constexpr std::size_t kBlock = 64 * 1024;
    // One block may settle nothing, so this repeats until a byte can be handed out or the source
    // ends.
    while (more_ && at_ >= end_) {
        // What is not settled yet moves to the front, and the next bytes come after it.
        const std::size_t waiting = filled_ - end_;
        before_ += end_;
        if (before_ - mark_ > most_) {
            passedBound_ = true;
            more_ = nullptr;
            end_ = at_ = filled_ = 0;
            return;
        }
        // With end_ 97 and filled_ 100, the read below lands at offset 3; before_ has grown by 97,
        // which keeps Tell() continuous.
        block_.erase(0, end_);
        block_.resize(waiting + kBlock);
        const std::size_t n = (*more_)(block_.data() + waiting, kBlock);
        filled_ = waiting + n;
        at_ = 0;
        settle(n == 0);
        if (n == 0)
            more_ = nullptr;
    }
}

std::string readUpTo(FileHandle& file, std::size_t most)
{
    // The room grows with what comes: most files are far smaller than their bound, and a
    // folder of small shortcuts must not cost the bound for each.
    std::string bytes(std::min<std::size_t>(most, 64 * 1024), '\0');
    std::size_t got = 0;
    while (got < most) {
        // For a bound of 100,000 the room goes from 65,536 straight to 100,000, not to 131,072.
        if (got == bytes.size())
            bytes.resize(std::min(most, bytes.size() * 2));
        const std::size_t n = file.readSome(bytes.data() + got, bytes.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

// The result points into `text` or `room`, so both must outlive it.
std::string_view utf8Cell(std::string_view text, std::string& room)
{
    if (isUtf8(text))
        return text;
    room = utf8FromAnyBytes(text);
    return room;
}

} // namespace havenlist::bookmarks
