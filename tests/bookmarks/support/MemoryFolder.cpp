/*
 * Makes a uniquely named folder for the object's lifetime and deletes it with its contents
 * afterwards.
 */
#include "MemoryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace havenlist::test {

MemoryFolder::MemoryFolder()
{
    std::string pattern = "/dev/shm/havenlist-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(std::string("cannot make a folder in /dev/shm: ") +
                                 std::strerror(errno));
    // Taken only now because mkdtemp writes the real name over the X's in place.
    path_ = pattern;
}

MemoryFolder::~MemoryFolder()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace havenlist::test
