#include "bookmarks/BinaryPlistCheck.h"

#include "bookmarks/BinaryPlistLayout.h"
#include "collection/MemoryAdvice.h"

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

// What the check has worked out for an object once its contents are done.
struct Known {
    std::uint64_t unfolded = 1; // objects, itself included
    std::uint64_t texts = 0;    // bytes of text
    std::uint64_t height = 0;   // levels of arrays and dictionaries, itself included
};

// What the check knows of every object, in one word each: a file of millions of objects is
// checked in few pages. Not met yet, open (its contents are being walked), or done: what it
// worked out lies in the word when it fits, as for nearly every object of a bookmark file, and
// in a list beside the words when not.
class KnownObjects {
public:
    explicit KnownObjects(std::uint64_t count)
        : words_(vectorOnHugePages<std::uint64_t>(static_cast<std::size_t>(count), kNew))
    {
    }

    bool isNew(std::uint64_t object) const { return words_[object] == kNew; }
    bool isOpen(std::uint64_t object) const { return words_[object] == kOpen; }
    void open(std::uint64_t object) { words_[object] = kOpen; }
    Known known(std::uint64_t object) const
    {
        const std::uint64_t w = words_[object];
        if ((w & kInWord) == 0)
            return listed_[w - 1];
        return {w >> kUnfoldedAt & mask(kUnfoldedBits), w >> kTextsAt & mask(kTextsBits),
                w & mask(kHeightBits)};
    }
    void done(std::uint64_t object, const Known& k)
    {
        // Short of the top field's largest value, so that no word in use reads as kOpen.
        if (k.unfolded < mask(kUnfoldedBits) && k.texts <= mask(kTextsBits) &&
            k.height <= mask(kHeightBits)) {
            words_[object] = kInWord | k.unfolded << kUnfoldedAt | k.texts << kTextsAt | k.height;
        } else {
            listed_.push_back(k);
            words_[object] = listed_.size(); // below kInWord: fewer objects than that
        }
    }

private:
    // A word in use has its top bit set for what lies in it: the unfolded count, the texts'
    // bytes and the height, from the top down.
    static constexpr unsigned kHeightBits = 8, kTextsBits = 31, kUnfoldedBits = 24;
    static constexpr unsigned kTextsAt = kHeightBits, kUnfoldedAt = kTextsAt + kTextsBits;
    static constexpr std::uint64_t kNew = 0, kOpen = UINT64_MAX, kInWord = std::uint64_t{1} << 63;
    static_assert(kUnfoldedAt + kUnfoldedBits == 63);
    static constexpr std::uint64_t mask(unsigned bits) { return (std::uint64_t{1} << bits) - 1; }

    std::vector<std::uint64_t> words_;
    std::vector<Known> listed_;
};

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
    KnownObjects objects(layout.count());
    struct Step {
        std::uint64_t object;
        Refs refs;
        std::uint64_t next = 0;
        Known sum; // of its contents so far, its height that of the tallest
    };
    auto add = [&](Known& sum, const Known& more) {
        sum.unfolded = std::min(sum.unfolded + more.unfolded, maxObjects + 1);
        sum.texts = std::min(sum.texts + more.texts, maxText + 1);
        sum.height = std::max(sum.height, more.height);
    };
    auto tooDeep = [&]() {
        damaged("it is nested more than " + std::to_string(bounds.maxDepth) + " deep");
    };
    std::vector<Step> path;
    const Refs topRefs = layout.refsOf(layout.top());
    if (!topRefs.container)
        return;
    objects.open(layout.top());
    path.push_back({layout.top(), topRefs, 0, Known()});
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next < step.refs.count) {
            const std::uint64_t child = layout.ref(step.refs, step.next++);
            if (objects.isOpen(child))
                damaged("an object contains itself");
            Known known;
            if (objects.isNew(child)) {
                const auto [refs, textBytes] = layout.contentsOf(child);
                if (refs.container) {
                    if (path.size() >= bounds.maxDepth)
                        tooDeep();
                    objects.open(child);
                    path.push_back({child, refs, 0, Known()});
                    continue;
                }
                known.texts = std::min(textBytes, maxText + 1);
                objects.done(child, known);
            } else {
                known = objects.known(child);
            }
            if (path.size() + known.height > bounds.maxDepth)
                tooDeep();
            add(step.sum, known);
            continue;
        }
        if (step.sum.unfolded > maxObjects)
            damaged("its shared objects unfold to more than " + std::to_string(maxObjects) +
                    " objects");
        if (step.sum.texts > maxText)
            damaged("its shared texts unfold to more than " + std::to_string(maxText) + " bytes");
        const Known done{step.sum.unfolded, step.sum.texts, step.sum.height + 1};
        objects.done(step.object, done);
        path.pop_back();
        if (!path.empty())
            add(path.back().sum, done);
    }
}

} // namespace havenlist::bookmarks
