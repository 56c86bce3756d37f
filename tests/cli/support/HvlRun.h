#pragma once

#include <string>
#include <vector>

namespace havenlist::test {

struct HvlResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built hvl with the arguments and waits for it.
HvlResult runHvl(const std::vector<std::string>& args);

// A fresh folder for one test's files, removed at the end.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

} // namespace havenlist::test
