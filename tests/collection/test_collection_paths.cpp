/*
 * Checks that a path is cut right after its last '/', so that folder and file name joined again
 * give the path, and that initialFolder then drops one trailing slash unless the slash is all
 * there is.
 */
#include "collection/PathParts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    std::string path;
    std::string fileName;
    std::string folder;
    std::string initial; // initialFolder(folder)
};

class PathParts : public testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitAtTheLastSlash)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(havenlist::fileNamePart(c.path), c.fileName);
    EXPECT_EQ(havenlist::folderPart(c.path), c.folder);
    // initialFolder gets what folderPart returned, so each row checks the two in sequence:
    // "/home/ann/" becomes "/home/ann", while "/" stays, as the root would otherwise turn into an
    // empty folder.
    EXPECT_EQ(havenlist::initialFolder(havenlist::folderPart(c.path)), c.initial);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathParts,
    testing::Values(PathCase{"/home/ann/links.hvl", "links.hvl", "/home/ann/", "/home/ann"},
                    PathCase{"/links.hvl", "links.hvl", "/", "/"},
                    PathCase{"links.hvl", "links.hvl", "", ""},
                    PathCase{"Untitled", "Untitled", "", ""}, PathCase{"a/b/", "", "a/b/", "a/b"},
                    PathCase{"//x", "x", "//", "/"},
                    PathCase{"dir\\name:x.hvl", "dir\\name:x.hvl", "",
                             ""}, // neither '\' nor ':' separates here
                    PathCase{"", "", "", ""}));

TEST(InitialFolder, DropsOnlyOneTrailingSlash)
{
    EXPECT_EQ(havenlist::initialFolder("/a//"), "/a/");
    EXPECT_EQ(havenlist::initialFolder("/"), "/");
    EXPECT_EQ(havenlist::initialFolder("/a"), "/a");
}

} // namespace
