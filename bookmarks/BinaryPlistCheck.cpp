#include "bookmarks/BinaryPlistCheck.h"

#include "bookmarks/BinaryPlistLayout.h"
#include "collection/HugePages.h"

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
    // is read again wherever it is referred to, so its height counts from each place. What is
    // known of an object lies together, one look for each reference.
    enum State : std::uint8_t { New, Open, Done };
    struct Known {
        std::uint64_t unfolded = 1;
        std::uint64_t texts = 0; // bytes of text unfolded
        std::uint32_t height = 0;
        State state = New;
    };
    std::vector<Known> known = vectorOnHugePages<Known>(layout.count());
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
    known[layout.top()].state = Open;
    path.push_back({layout.top(), topRefs});
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next < step.refs.count) {
            const std::uint64_t child = layout.ref(step.refs, step.next++);
            Known& c = known[child];
            if (c.state == Open)
                damaged("an object contains itself");
            if (c.state == New) {
                const auto [refs, textBytes] = layout.contentsOf(child);
                if (refs.container) {
                    if (path.size() >= bounds.maxDepth)
                        tooDeep();
                    c.state = Open;
                    path.push_back({child, refs});
                    continue;
                }
                c.state = Done;
                c.texts = std::min(textBytes, maxText + 1);
            }
            if (path.size() + c.height > bounds.maxDepth)
                tooDeep();
            step.unfolded = add(step.unfolded, c.unfolded, maxObjects);
            step.texts = add(step.texts, c.texts, maxText);
            step.height = std::max<std::size_t>(step.height, c.height);
            continue;
        }
        if (step.unfolded > maxObjects)
            damaged("its shared objects unfold to more than " + std::to_string(maxObjects) +
                    " objects");
        if (step.texts > maxText)
            damaged("its shared texts unfold to more than " + std::to_string(maxText) + " bytes");
        Known& done = known[step.object];
        done.state = Done;
        done.unfolded = step.unfolded;
        done.texts = step.texts;
        // At most maxDepth + 1, or the file was refused above.
        done.height = static_cast<std::uint32_t>(step.height + 1);
        path.pop_back();
        if (!path.empty()) {
            path.back().unfolded = add(path.back().unfolded, done.unfolded, maxObjects);
            path.back().texts = add(path.back().texts, done.texts, maxText);
            path.back().height = std::max<std::size_t>(path.back().height, done.height);
        }
    }
}

} // namespace havenlist::bookmarks
