#pragma once

#include <cstddef>
#include <vector>

namespace havenlist {

// Asks the kernel to back the memory from `data` for `size` bytes with huge pages where it can,
// before it is first touched: a table of a million links then costs a few hundred page faults
// instead of tens of thousands. A hint only; nothing changes where it is not taken.
void adviseHugePages(void* data, std::size_t size);

// Gives the memory of the whole pages from `data` for `size` bytes back to the system; what they
// held is not to be read again. For a block whose contents are done with before the block goes.
void releasePages(void* data, std::size_t size);

// A new vector of `count` copies of `value`, on huge pages where the kernel gives them.
template <class T> std::vector<T> vectorOnHugePages(std::size_t count, const T& value = T())
{
    std::vector<T> v;
    v.reserve(count);
    adviseHugePages(v.data(), count * sizeof(T));
    v.resize(count, value);
    return v;
}

} // namespace havenlist
