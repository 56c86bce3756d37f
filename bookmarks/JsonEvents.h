#pragma once

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <string>
#include <string_view>

// RapidJSON's hook for copying a string's plain run at once, which it fills in only for its own
// in-memory streams.
template <>
template <>
inline void rapidjson::Reader::ScanCopyUnescapedString<havenlist::bookmarks::JsonBlockStream,
                                                       rapidjson::Reader::StackStream<char>>(
    havenlist::bookmarks::JsonBlockStream& is, rapidjson::Reader::StackStream<char>& os)
{
    is.copyPlainText(os);
}

namespace havenlist::bookmarks {

// The bounds on a JSON source read as it goes: how deep its arrays and objects nest (ten
// thousand folders are twenty thousand levels), and how long one value (a string, a key, a
// number, or white space) may be.
constexpr std::size_t kDeepestJson = 100'000;
constexpr std::size_t kLongestJsonValue = 16 << 20;

// Passes a reader's events on to `Handler`, holding the source to those bounds.
template <typename Handler> class BoundedJsonEvents {
public:
    using Ch = char;
    using SizeType = rapidjson::SizeType;

    BoundedJsonEvents(Handler& handler, JsonBlockStream& stream)
        : handler_(handler), stream_(stream)
    {
        stream_.boundValues(kLongestJsonValue);
    }

    // Throws the refusal when a bound stopped the reading.
    void check() const
    {
        if (tooDeep_)
            throw DamagedBookmarkFile("byte " + std::to_string(stream_.Tell()) +
                                      ": nested more than " + std::to_string(kDeepestJson) +
                                      " deep");
        if (stream_.passedBound())
            throw DamagedBookmarkFile("byte " + std::to_string(stream_.markedAt()) +
                                      ": a value longer than " +
                                      std::to_string(kLongestJsonValue >> 20) + " MB");
    }

    bool Null() { return event(handler_.Null()); }
    bool Bool(bool b) { return event(handler_.Bool(b)); }
    bool Int(int i) { return event(handler_.Int(i)); }
    bool Uint(unsigned u) { return event(handler_.Uint(u)); }
    bool Int64(std::int64_t i) { return event(handler_.Int64(i)); }
    bool Uint64(std::uint64_t u) { return event(handler_.Uint64(u)); }
    bool Double(double d) { return event(handler_.Double(d)); }
    bool RawNumber(const Ch* text, SizeType length, bool copy)
    {
        return event(handler_.RawNumber(text, length, copy));
    }
    bool String(const Ch* text, SizeType length, bool copy)
    {
        return event(handler_.String(text, length, copy));
    }
    bool Key(const Ch* text, SizeType length, bool copy)
    {
        return event(handler_.Key(text, length, copy));
    }
    bool StartObject() { return deeper() && event(handler_.StartObject()); }
    bool StartArray() { return deeper() && event(handler_.StartArray()); }
    bool EndObject(SizeType members) { return shallower(handler_.EndObject(members)); }
    bool EndArray(SizeType elements) { return shallower(handler_.EndArray(elements)); }

private:
    bool event(bool goOn)
    {
        stream_.mark();
        return goOn;
    }
    bool deeper()
    {
        tooDeep_ = ++depth_ > kDeepestJson;
        return !tooDeep_;
    }
    bool shallower(bool goOn)
    {
        --depth_;
        return event(goOn);
    }

    Handler& handler_;
    JsonBlockStream& stream_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

// RapidJSON's event reader in its iterative mode (no recursion) over a whole source, block by
// block, within the bounds above: a refusal (DamagedBookmarkFile) when one stops it.
template <typename Handler>
rapidjson::ParseResult parseJson(const SourceInput& input, Handler& handler)
{
    rapidjson::Reader reader;
    JsonBlockStream stream(input);
    BoundedJsonEvents<Handler> bounded(handler, stream);
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag>(stream, bounded);
    bounded.check();
    return result;
}

// The same over the head of a file, for its recognition: the handler stops the reading (returns
// false) once it has seen enough, and the head's end is no error to it.
template <typename Handler> void parseJsonHead(std::string_view head, Handler& handler)
{
    rapidjson::Reader reader;
    JsonBlockStream stream(SourceInput{head});
    reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
}

// Where and why JSON did not parse, as a refusal says it.
inline DamagedBookmarkFile jsonDamage(const rapidjson::ParseResult& result)
{
    return DamagedBookmarkFile("byte " + std::to_string(result.Offset()) + ": " +
                               rapidjson::GetParseError_En(result.Code()));
}

} // namespace havenlist::bookmarks
