/*
 * Produces repeatable made-up link collections and the file bytes that hold them. Addresses,
 * remarks and the choices between them are drawn from one generator state, so the order of the
 * calls is part of the result: one more draw anywhere changes what follows it. The word tables
 * matter in the same way, since their sizes and order decide what a draw picks.
 */
#include "bench/CollectionGenerator.h"

#include <array>
#include <string_view>

namespace havenlist {

namespace {

constexpr std::array<std::string_view, 6> kSchemes = {
    "https://www.", "https://www.", "https://www.", "http://www.", "https://", "ftp://",
};
constexpr std::array<std::string_view, 40> kWords = {
    "news",  "shop",   "blog",   "mail",    "cloud",   "data",  "music",   "video",
    "games", "docs",   "travel", "recipes", "garden",  "bank",  "weather", "maps",
    "photo", "books",  "code",   "forum",   "wiki",    "sport", "health",  "city",
    "auto",  "home",   "tech",   "science", "art",     "kids",  "jobs",    "film",
    "radio", "market", "learn",  "family",  "friends", "linux", "open",    "world",
};
constexpr std::array<std::string_view, 8> kTopLevel = {
    ".com", ".com", ".org", ".net", ".de", ".co.uk", ".io", ".fr",
};
constexpr std::array<std::string_view, 12> kRemarkWords = {
    "useful", "read later", "Café", "Müller",         "naïve", "Zürich",
    "größe",  "日本語",     "TODO", "password reset", "great", "señor",
};

} // namespace

CollectionGenerator::CollectionGenerator(std::uint64_t seed) : state_(seed) {}

// splitmix64: small, fast and the same everywhere, unlike the standard distributions.
std::uint64_t CollectionGenerator::next()
{
    // Only this addition changes the state; the mixing below works on a copy. Unsigned arithmetic
    // wraps, so overflow is well defined.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::string CollectionGenerator::webAddress()
{
    std::string web(kSchemes[below(kSchemes.size())]);
    web += kWords[below(kWords.size())];
    if (chance(50))
        web += kWords[below(kWords.size())];
    web += kTopLevel[below(kTopLevel.size())];
    // Gives zero to three path segments, so some addresses are a bare host.
    const std::size_t segments = below(4);
    for (std::size_t s = 0; s < segments; ++s) {
        web += '/';
        web += kWords[below(kWords.size())];
    }
    if (chance(15))
        web += "?id=" + std::to_string(below(100000));
    return web;
}

std::string CollectionGenerator::remark()
{
    const std::size_t length = below(81);
    std::string text;
    // Adds whole words until the drawn length is reached or passed. A length of 0 skips the loop
    // and gives an empty remark.
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        text +=
            chance(15) ? kRemarkWords[below(kRemarkWords.size())] : kWords[below(kWords.size())];
    }
    // Cut at a byte count, as a user's remark may end anywhere; a split UTF-8 letter is kept.
    text.resize(length);
    return text;
}

CellTable CollectionGenerator::entries(int count)
{
    CellTable table;
    table.reserve(count);
    for (int r = 0; r < count; ++r) {
        std::string web;
        // The first row has nothing to repeat, hence the test on r. Other rows copy an earlier
        // address in about 5% of cases, and of the rest about 1% keep an empty one.
        if (r > 0 && chance(5))
            web = std::string(table.cell(0, static_cast<int>(below(static_cast<std::size_t>(r)))));
        else if (!chance(1))
            web = webAddress();
        std::string text = chance(10) ? std::string() : remark();
        table.appendRow(std::move(web), std::move(text));
    }
    return table;
}

std::string collectionFileBytes(const CellTable& entries)
{
    std::string bytes = "Havenlist v.1.0\r\n" + std::to_string(entries.rowCount()) + "\r\n";
    for (int r = 0; r < entries.rowCount(); ++r) {
        // Empty cells still get their line, so a file has 2 + 2 * rows lines and a reader can tell
        // the cells apart by position. Cells are copied unescaped and so must hold no line break.
        for (int col = 0; col < 2; ++col) {
            bytes += entries.cell(col, r);
            bytes += "\r\n";
        }
    }
    return bytes;
}

} // namespace havenlist
