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

std::uint64_t unfoldedBound(std::string_view bytes, const PlistBounds& bounds)
{
    return bounds.maxObjects ? bounds.maxObjects : 2 * std::uint64_t{bytes.size()} + 1024;
}

std::uint64_t unfoldedTextBound(std::string_view bytes, const PlistBounds& bounds)
{
    return bounds.maxTextBytes ? bounds.maxTextBytes
                               : 32 * std::uint64_t{bytes.size()} + (std::uint64_t{16} << 20);
}

void checkBinaryPlist(std::string_view bytes, const PlistBounds& bounds)
{
    const BinaryPlistLayout layout(bytes);
    const std::uint64_t maxObjects = unfoldedBound(bytes, bounds);
    const std::uint64_t maxText = unfoldedTextBound(bytes, bounds);
    // Each object's unfolded size and height are worked out once, after its contents'; an
    // object met again while its own contents are still open refers to itself. A shared object
    // is read again wherever it is referred to, so its height counts from each place.
    enum State : unsigned char { New, Open, Done };
    std::vector<State> state(layout.count(), New);
    std::vector<std::uint64_t> unfolded(layout.count(), 1);
    std::vector<std::uint64_t> texts(layout.count(), 0); // bytes of text unfolded
    std::vector<std::size_t> height(layout.count(), 0);
    struct Step {
        std::uint64_t object;
        Refs refs;
        std::uint64_t next = 0;
        std::uint64_t unfolded = 1;
        std::uint64_t texts = 0;
        std::size_t height = 0; // of its tallest content so far
    };
    auto add = [](std::uint64_t sum, std::uint64_t more, std::uint64_t most) {
        return std::min(sum + more, most + 1);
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
                texts[child] = std::min(layout.textSize(child), maxText + 1);
            }
            if (path.size() + height[child] > bounds.maxDepth)
                tooDeep();
            step.unfolded = add(step.unfolded, unfolded[child], maxObjects);
            step.texts = add(step.texts, texts[child], maxText);
            step.height = std::max(step.height, height[child]);
            continue;
        }
        if (step.unfolded > maxObjects)
            damaged("its shared objects unfold to more than " + std::to_string(maxObjects) +
                    " objects");
        if (step.texts > maxText)
            damaged("its shared texts unfold to more than " + std::to_string(maxText) + " bytes");
        const std::uint64_t object = step.object;
        state[object] = Done;
        unfolded[object] = step.unfolded;
        texts[object] = step.texts;
        height[object] = step.height + 1;
        path.pop_back();
        if (!path.empty()) {
            path.back().unfolded = add(path.back().unfolded, unfolded[object], maxObjects);
            path.back().texts = add(path.back().texts, texts[object], maxText);
            path.back().height = std::max(path.back().height, height[object]);
        }
    }
}

} // namespace havenlist::bookmarks
