/*
 * Maps a file read-only and lets its reader survive the file being cut short meanwhile. The
 * constructor enters each mapping in a fixed table of slots, which the SIGBUS handler searches for
 * the faulting address; a hit puts zero pages there and marks the slot. change() then combines
 * that mark with a fresh fstat, so it belongs after the reading. The descriptor is kept but not
 * closed here, and must stay open until then.
 */
#include "bookmarks/MappedSource.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist::bookmarks {
namespace {

// The mappings the bus error handler may mend, each [begin, end) of whole pages. A slot is
// taken under the mutex; the handler only reads the bounds.
struct Slot {
    // A begin of 0 marks a free slot.
    std::atomic<std::uintptr_t> begin{0}, end{0};
    std::atomic<bool> shrank{false};
};
constexpr int kSlots = 16;
std::array<Slot, kSlots> slots;
std::mutex slotsMutex;
struct sigaction previousAction {};

void onBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const std::uintptr_t begin = slot.begin.load(), end = slot.end.load();
        if (begin == 0 || at < begin || at >= end)
            continue;
        // The file ends before this page now: from here on the mapping reads as zeros.
        const std::uintptr_t page = at & ~(static_cast<std::uintptr_t>(::getpagesize()) - 1);
        // MAP_FIXED replaces the pages in place, so the interrupted read succeeds when it runs
        // again. With a fault in the second of three pages, the second and third become zeros and
        // the first keeps its file bytes.
        if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        slot.shrank.store(true);
        return;
    }
    // Not a mapped source's fault: whatever handled it before does.
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        // The default action, when the faulting instruction runs again.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
}

void installHandler()
{
    // Installed twice, the handler would be saved as its own previousAction and call itself
    // without end.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

std::size_t wholePages(std::size_t size)
{
    // Rounds up: with pages of 4096 bytes, 5000 becomes 8192.
    const auto page = static_cast<std::size_t>(::getpagesize());
    return (size + page - 1) / page * page;
}

} // namespace

MappedSource::MappedSource(int fd, std::size_t size) : fd_(fd)
{
    struct stat st {};
    if (size == 0 || ::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != size)
        return;
    changedAt_ = st.st_ctim;
    installHandler();
    {
        const std::lock_guard lock(slotsMutex);
        for (int i = 0; i < kSlots && slot_ < 0; ++i)
            if (slots[static_cast<std::size_t>(i)].begin.load() == 0)
                slot_ = i;
        // With all slots taken the file stays unmapped, as the handler could not mend a mapping it
        // does not know.
        if (slot_ < 0)
            return;
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (data == MAP_FAILED) {
            slot_ = -1;
            return;
        }
        Slot& slot = slots[static_cast<std::size_t>(slot_)];
        slot.shrank.store(false);
        slot.end.store(reinterpret_cast<std::uintptr_t>(data) + wholePages(size));
        // Stored last: a nonzero begin makes the handler use the slot, so its end must already be
        // there.
        slot.begin.store(reinterpret_cast<std::uintptr_t>(data));
        data_ = data;
        size_ = size;
    }
}

MappedSource::~MappedSource()
{
    if (!data_)
        return;
    {
        const std::lock_guard lock(slotsMutex);
        // Freed before munmap, or the handler could put zeros over whatever is mapped at these
        // addresses next.
        slots[static_cast<std::size_t>(slot_)].begin.store(0);
    }
    ::munmap(data_, size_);
}

std::string MappedSource::change() const
{
    if (!data_)
        return {};
    struct stat st {};
    const bool stated = ::fstat(fd_, &st) == 0;
    // The mark still tells of a cut when the file has since grown back to its size.
    if (slots[static_cast<std::size_t>(slot_)].shrank.load() ||
        (stated && static_cast<std::size_t>(st.st_size) < size_))
        return "the file was cut short while it was read";
    if (!stated || st.st_ctim.tv_sec != changedAt_.tv_sec ||
        st.st_ctim.tv_nsec != changedAt_.tv_nsec)
        return "the file changed while it was read";
    return {};
}

} // namespace havenlist::bookmarks
