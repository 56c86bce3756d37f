#pragma once

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// RapidJSON's event reader in its iterative mode (no recursion, so any depth reads) over a
// whole source, block by block.
template <typename Handler>
rapidjson::ParseResult parseJson(const SourceInput& input, Handler& handler)
{
    rapidjson::Reader reader;
    JsonBlockStream stream(input);
    return reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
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
