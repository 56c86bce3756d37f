#include "bookmarks/BinaryPlistCheck.h"

#include "bookmarks/BookmarkErrors.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

// The file's layout, from its last 32 bytes: sizes of offsets and references, the number of
// objects, the top object and where the offset table starts.
constexpr std::size_t kHeader = 8, kTrailer = 32;

[[noreturn]] void damaged(const std::string& why)
{
    throw DamagedBookmarkFile("binary property list: " + why);
}

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Where an array's, a set's or a dictionary's references lie; none for any other object.
struct Refs {
    bool container = false;
    std::size_t at = 0;
    std::uint64_t count = 0;
};

class Layout {
public:
    explicit Layout(std::string_view bytes) : bytes_(bytes)
    {
        if (bytes.size() < kHeader + kTrailer)
            damaged("the file is too short for its trailer");
        const std::size_t trailer = bytes.size() - kTrailer;
        offsetSize_ = static_cast<unsigned char>(bytes[trailer + 6]);
        refSize_ = static_cast<unsigned char>(bytes[trailer + 7]);
        count_ = bigEndian(bytes, trailer + 8, 8);
        top_ = bigEndian(bytes, trailer + 16, 8);
        tableAt_ = bigEndian(bytes, trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            damaged("its trailer gives impossible sizes");
        if (tableAt_ < kHeader || tableAt_ > trailer || count_ == 0 ||
            count_ > (trailer - tableAt_) / offsetSize_)
            damaged("its offset table does not fit in the file");
        if (top_ >= count_)
            damaged("its top object does not exist");
    }

    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }

    Refs refsOf(std::uint64_t object) const
    {
        const std::uint64_t offset =
            bigEndian(bytes_, tableAt_ + object * offsetSize_, offsetSize_);
        if (offset < kHeader || offset >= tableAt_)
            damaged("an object lies outside the object area");
        const unsigned char marker = static_cast<unsigned char>(bytes_[offset]);
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return {};
        std::size_t at = offset + 1;
        std::uint64_t count = marker & 0xF;
        if (count == 0xF) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (at >= tableAt_ || (static_cast<unsigned char>(bytes_[at]) >> 4) != 1)
                damaged("a container's count is not an integer");
            const std::size_t size = std::size_t{1} << (bytes_[at] & 0xF);
            if (size > 8 || at + 1 + size > tableAt_)
                damaged("a container's count does not fit in the file");
            count = bigEndian(bytes_, at + 1, size);
            at += 1 + size;
        }
        const std::uint64_t refs = type == 0xD ? count * 2 : count;
        if (count > (tableAt_ - at) / refSize_ || refs > (tableAt_ - at) / refSize_)
            damaged("a container holds more references than the file has room for");
        return {true, at, refs};
    }

    std::uint64_t ref(const Refs& refs, std::uint64_t i) const
    {
        const std::uint64_t object = bigEndian(bytes_, refs.at + i * refSize_, refSize_);
        if (object >= count_)
            damaged("a reference to an object that does not exist");
        return object;
    }

private:
    std::string_view bytes_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t count_ = 0, top_ = 0, tableAt_ = 0;
};

} // namespace

void checkBinaryPlist(std::string_view bytes, const PlistBounds& bounds)
{
    const Layout layout(bytes);
    const std::uint64_t maxObjects =
        bounds.maxObjects ? bounds.maxObjects : 2 * std::uint64_t{bytes.size()} + 1024;
    // Each object's unfolded size and height are worked out once, after its contents'; an
    // object met again while its own contents are still open refers to itself. A shared object
    // is read again wherever it is referred to, so its height counts from each place.
    enum State : unsigned char { New, Open, Done };
    std::vector<State> state(layout.count(), New);
    std::vector<std::uint64_t> unfolded(layout.count(), 1);
    std::vector<std::size_t> height(layout.count(), 0);
    struct Step {
        std::uint64_t object;
        Refs refs;
        std::uint64_t next = 0;
        std::uint64_t unfolded = 1;
        std::size_t height = 0; // of its tallest content so far
    };
    auto tooDeep = [&]() {
        damaged("it is nested more than " + std::to_string(bounds.maxDepth) + " deep");
    };
    std::vector<Step> path;
    const Refs topRefs = layout.refsOf(layout.top());
    if (!topRefs.container)
        return;
    state[layout.top()] = Open;
    path.push_back({layout.top(), topRefs});
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next < step.refs.count) {
            const std::uint64_t child = layout.ref(step.refs, step.next++);
            if (state[child] == Open)
                damaged("an object contains itself");
            if (state[child] == New) {
                const Refs refs = layout.refsOf(child);
                if (refs.container) {
                    if (path.size() >= bounds.maxDepth)
                        tooDeep();
                    state[child] = Open;
                    path.push_back({child, refs});
                    continue;
                }
                state[child] = Done;
            }
            if (path.size() + height[child] > bounds.maxDepth)
                tooDeep();
            step.unfolded = std::min(step.unfolded + unfolded[child], maxObjects + 1);
            step.height = std::max(step.height, height[child]);
            continue;
        }
        if (step.unfolded > maxObjects)
            damaged("its shared objects unfold to more than " + std::to_string(maxObjects) +
                    " objects");
        const std::uint64_t object = step.object;
        state[object] = Done;
        unfolded[object] = step.unfolded;
        height[object] = step.height + 1;
        path.pop_back();
        if (!path.empty()) {
            path.back().unfolded =
                std::min(path.back().unfolded + unfolded[object], maxObjects + 1);
            path.back().height = std::max(path.back().height, height[object]);
        }
    }
}

} // namespace havenlist::bookmarks
