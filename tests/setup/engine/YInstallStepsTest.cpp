#include "setup/engine/YInstallSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    char kind;
    std::string path;
    std::string extra;
};

TEST(YInstallStepsTest, EveryPathComesBackAsItWasNoted) {
    // Deeper, back up, across, the top itself, empty names, a trailing
    // slash and texts that are no absolute path: each as it was given.
    const std::vector<std::string> paths = {
        "/a/b/c", "/a/b/c/d", "/a/b/c/d/e", "/a/b/x", "/a/bc/d", "/a/b", "/", "/top", "//twice", "/a//b",
        "/a/b/", "relative/name", "", "/a/b/c/d/e/f", "/z/y/x", "/a/b/c/d/e/f/g"};
    YInstallStepList<Step> steps;
    for (size_t i = 0; i < paths.size(); ++i) steps.push_back(Step{char('a' + i), paths[i], "extra " + paths[i]});
    ASSERT_EQ(paths.size(), steps.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(char('a' + i), steps.KindAt(i));
        EXPECT_EQ(paths[i], steps[i].path);
        EXPECT_EQ("extra " + paths[i], steps[i].extra);
    }
    steps.erase(1);
    EXPECT_EQ("/a/b/c/d/e", steps[1].path);
    steps.pop_back();
    steps.resize(3);
    EXPECT_EQ(3u, steps.size());
    EXPECT_EQ("/a/b/x", steps[2].path);
    steps.clear();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(0u, steps.PathBytes());
}

TEST(YInstallStepsTest, AWalkAlongTheStepsMakesEachPathAsItWasNoted) {
    // Down a chain, back up it, across to another tree and back, to the
    // top, and paths that are no absolute path between them: in either
    // order, and after the list was cleared and filled again.
    std::vector<std::string> paths;
    std::string deep;
    for (int level = 0; level < 40; ++level) {
        deep += "/n" + std::to_string(level % 3);
        paths.push_back(deep);
    }
    for (const char* other : {"/a/b/c", "/a/b", "/", "/top", "relative/x", "", "//twice", "/a//b/", "/n0/n1/x",
                              "/n0/n1/n2/n0/y"})
        paths.push_back(other);
    for (size_t i = 40; i-- > 0;) paths.push_back(paths[i] + "/f");
    YInstallStepList<Step> steps;
    for (int round = 0; round < 2; ++round) {
        steps.clear();
        for (const std::string& path : paths) steps.push_back(Step{'e', path, "x" + path});
        Step step;
        for (size_t i = 0; i < paths.size(); ++i) {
            steps.Walk(i, &step);
            EXPECT_EQ(paths[i], step.path);
            EXPECT_EQ('e', step.kind);
            EXPECT_EQ("x" + paths[i], step.extra);
        }
        for (size_t i = paths.size(); i-- > 0;) {
            steps.Walk(i, &step);
            EXPECT_EQ(paths[i], step.path);
        }
    }
}

TEST(YInstallStepsTest, AFolderSharedByManyStepsIsHeldOnce) {
    // A chain of 1,000 folders: each level adds its name, not its path.
    YInstallStepList<Step> steps;
    std::string path;
    for (int level = 0; level < 1000; ++level) {
        path += "/level";
        steps.push_back(Step{'d', path, ""});
        steps.push_back(Step{'i', path, "1:2"});
    }
    EXPECT_EQ(path, steps[1999].path);
    EXPECT_EQ(path.substr(0, path.size() - 6), steps[1997].path);
    EXPECT_LE(steps.PathBytes(), size_t(1000 * 3 * 5));
}

}  // namespace
