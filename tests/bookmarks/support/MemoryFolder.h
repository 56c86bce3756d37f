#pragma once

#include <string>

namespace havenlist::test {

// A fresh folder in memory (/dev/shm), removed with everything in it at the end, for the tests
// that make a hundred thousand files: on a disk that discards every freed block, removing them
// takes many minutes. Throws when /dev/shm cannot hold one.
class MemoryFolder {
public:
    MemoryFolder();
    ~MemoryFolder();
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace havenlist::test
