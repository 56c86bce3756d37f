#pragma once

#include "collection/FileHandle.h"

#include <string>
#include <string_view>

namespace havenlist {

// Replaces a file's content so that a failing or interrupted save leaves the previous file as
// it was: the new content goes to a file beside the target, reaches the disk, and only then
// takes the target's place. A symbolic link is written through; the target's permission bits
// are kept; an existing file that may not be written is refused. Devices and pipes, which
// cannot be replaced, are written directly. Failures throw IoError with the runtime's codes.
class SafeSaveFile {
public:
    explicit SafeSaveFile(const std::string& path);
    // Without commit() the new content is thrown away and the target stays untouched.
    ~SafeSaveFile();
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // Buffered: the bytes reach the file in large blocks.
    void write(std::string_view bytes)
    {
        buffer_.append(bytes);
        if (buffer_.size() >= kBlock)
            flushBuffer();
    }
    void commit();

private:
    static constexpr std::size_t kBlock = 1 << 20;

    void flushBuffer();
    void discard() noexcept;

    std::string target_;    // the links resolved
    std::string temporary_; // empty when writing directly
    FileHandle existing_;   // the previous file, held under an exclusive lock while saving
    FileHandle out_;
    std::string buffer_;
    bool committed_ = false;
};

} // namespace havenlist
