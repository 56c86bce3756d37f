#include "collection/MemoryAdvice.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace havenlist {
namespace {

#ifdef __linux__
// Gives `advice` for the whole pages of `page` bytes inside the block only: the advice applies
// to every page it touches, and the block's ends may share pages with other memory.
void adviseWholePages(void* data, std::size_t size, std::uintptr_t page, int advice)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + size) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}
#endif

} // namespace

void adviseHugePages(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    adviseWholePages(data, size, std::uintptr_t{2} << 20, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void releasePages(void* data, std::size_t size)
{
#ifdef __linux__
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    adviseWholePages(data, size, page, MADV_DONTNEED);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace havenlist
