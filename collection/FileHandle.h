#pragma once

#include <string>

namespace havenlist {

// An open file descriptor, closed when the handle goes. Opening failures come out as IoError
// with the runtime's codes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    // Opens an existing file for reading; a folder is refused like a protected file.
    static FileHandle openForReading(const std::string& path);

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    void close();

    // Advisory whole-file lock, taken without waiting. A lock held by another program is an
    // I/O error; a file system without locks is fine.
    void lock(bool exclusive);

    // Reads up to `size` bytes, retrying interruptions; 0 at the end of the file.
    std::size_t readSome(char* data, std::size_t size);
    // Writes everything, retrying short writes and interruptions.
    void writeAll(const char* data, std::size_t size);

private:
    int fd_ = -1;
};

// The runtime's code for a failed open of `path`: a missing file in a folder that exists is
// "File not found", a missing folder is "Invalid filename".
int openErrorCode(int err, const std::string& path);

} // namespace havenlist
