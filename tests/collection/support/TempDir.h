#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace havenlist::test {

// A fresh folder under the system's temporary folder (or under `base`), removed with everything
// in it at the end.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

void writeBytes(const std::string& path, std::string_view bytes);
std::string readBytes(const std::string& path);
// The names of what a folder holds, sorted.
std::vector<std::string> namesIn(const std::string& folder);

} // namespace havenlist::test
