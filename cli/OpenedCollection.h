#pragma once

#include "collection/MemoryGrid.h"

#include <string>

namespace havenlist::cli {

// A collection as the program holds it after Open: the grid and the entry count beside it.
struct OpenedCollection {
    MemoryGrid grid;
    int webCount = 1;
};

inline constexpr const char* kWrongSignatureText = "Incorrect File Version !";

// Opens the file as the Open command does; a wrong signature is a Refusal, a file failure an
// IoError.
OpenedCollection openCollection(const std::string& path);
// A collection as New leaves it: one entry, both cells empty.
bool isNewCollection(const OpenedCollection& collection);
// Saves as Save and Save As do.
void saveCollection(const std::string& path, const OpenedCollection& collection);

} // namespace havenlist::cli
