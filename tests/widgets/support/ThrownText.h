#pragma once

#include "collection/Errors.h"

#include <QString>

#include <functional>
#include <optional>

namespace havenlist::test {

// The text of the error a command raises, or nothing when it raises none.
inline std::optional<QString> thrownText(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return std::nullopt;
}

} // namespace havenlist::test
