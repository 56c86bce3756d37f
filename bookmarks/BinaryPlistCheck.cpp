#include "bookmarks/BinaryPlistCheck.h"

#include "bookmarks/BinaryPlistLayout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

using Refs = BinaryPlistLayout::Refs;

[[noreturn]] void damaged(const std::string& why)
{
    BinaryPlistLayout::damaged(why);
}

} // namespace

std::uint64_t textWeight(const BinaryPlistLayout& layout, std::uint64_t object)
{
    return 1 + layout.textSize(object) / kTextBytesPerObject;
}

std::uint64_t unfoldedBound(std::string_view bytes, const PlistBounds& bounds)
{
    return bounds.maxObjects ? bounds.maxObjects : 2 * std::uint64_t{bytes.size()} + 1024;
}

void checkBinaryPlist(std::string_view bytes, const PlistBounds& bounds)
{
    const BinaryPlistLayout layout(bytes);
    const std::uint64_t maxObjects = unfoldedBound(bytes, bounds);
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
                unfolded[child] = textWeight(layout, child);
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
