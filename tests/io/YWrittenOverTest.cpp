// A file the administrator writes over an existing name: the gzip writer and
// the XML storage replace what stands there with a file of their own, which
// takes the old entry's own permission bits only where that entry was a file
// of the writer's, never a link's target's, and never a set-user-id,
// set-group-id or sticky bit.
#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <zlib.h>

#include "core/YException.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;

constexpr uid_t kOverPerson = 65534;

struct OverWriter {
    const char* name;
    // Writes the new file at path; empty, or what went wrong.
    std::function<std::string(const std::string& path)> write;
    // The new file's contents as the writer's reader gives them back.
    std::function<std::string(const std::string& path)> read;
};

const OverWriter kOverWriters[] = {
    {"gzip",
     [](const std::string& path) {
         YMemoryStream stream;
         stream.Write("packed", 6);
         const int32 result = YFile::WriteGzipFile(stream, S(path));
         return result == 0 ? std::string() : "gzip result " + std::to_string(result);
     },
     [](const std::string& path) {
         gzFile file = gzopen(path.c_str(), "r");
         if (file == nullptr) return std::string("unreadable");
         char back[16] = {};
         const int got = gzread(file, back, sizeof back);
         gzclose(file);
         return std::string(back, got > 0 ? size_t(got) : 0);
     }},
    {"xml",
     [](const std::string& path) {
         YXmlItem root;
         root.SetName("store");
         const Thrown thrown = Catch([&] { root.SaveFile(S(path), false, "utf-8"); });
         return thrown.message;
     },
     [](const std::string& path) {
         YXmlItem back;
         const Thrown thrown = Catch([&] { back.LoadFile(S(path)); });
         return thrown.thrown ? thrown.message : Str(back.Name());
     }},
};

// A file of the person's, made by the person, with their own mode.
std::string MadeByPerson(const std::function<bool()>& make) {
    return ytest::RunAsUser(kOverPerson, kOverPerson, [&] { return make() ? std::string() : std::string("not made"); });
}

bool PersonsOwnFile(const std::string& path, mode_t mode) {
    ytest::WriteFile(path, "theirs");
    return chmod(path.c_str(), mode) == 0;
}

// Whether the person may add to the file at path: "appended" or the reason
// the kernel refused it.
std::string PersonAppendsTo(const std::string& path) {
    return ytest::RunAsUser(kOverPerson, kOverPerson, [&] {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return std::string(errno == EACCES ? "refused" : "failed");
        const bool written = write(fd, "x", 1) == 1;
        close(fd);
        return std::string(written ? "appended" : "not written");
    });
}

// The type, mode and owner of what a path leads to, and its bytes or
// entries: what must stay as it was.
std::string WhatItLeadsTo(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "none";
    const char* type = S_ISCHR(st.st_mode) ? "device" : S_ISDIR(st.st_mode) ? "folder" : "file";
    std::string text = std::string(type) + " " + ytest::ModeAndOwner(path) + " " + std::to_string(st.st_nlink);
    if (S_ISREG(st.st_mode)) text += " " + ytest::ReadFile(path);
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path.c_str())) {
            while (const dirent* entry = readdir(dir)) names.push_back(entry->d_name);
            closedir(dir);
        }
        text += " " + std::to_string(names.size()) + " entries";
    }
    return text;
}

struct OverCase {
    const char* name;
    // Makes what stands at <folder>/out before the write, in a folder of
    // root's made for the case; returns what must stay as it was (empty for
    // nothing).
    std::function<std::string(const std::string& folder)> prepare;
    // Mode and owner of the new file.
    const char* expected;
    // The person's file, or their link, stood there: they must not reach
    // the new one.
    bool person;
};

TEST(YWrittenOverTest, ANewFileTakesOnlyTheModeOfTheWritersOwnFileItReplaces) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const mode_t umaskBefore = umask(022);
    const OverCase cases[] = {
        {"a link to /dev/null",
         [](const std::string& folder) {
             return symlink("/dev/null", (folder + "/out").c_str()) == 0 ? "/dev/null" : "";
         },
         "0644 0", false},
        {"a link to a folder anyone may add to",
         [](const std::string& folder) {
             const std::string open = folder + "/open";
             if (mkdir(open.c_str(), 0700) != 0 || chmod(open.c_str(), 01777) != 0 ||
                 symlink(open.c_str(), (folder + "/out").c_str()) != 0)
                 return std::string();
             return open;
         },
         "0644 0", false},
        {"a person's link in a sticky folder to their own 0666 file",
         [](const std::string& folder) {
             if (chmod(folder.c_str(), 01777) != 0) return std::string();
             const std::string theirs = folder + "/theirs", out = folder + "/out";
             const std::string made = MadeByPerson([&] {
                 return PersonsOwnFile(theirs, 0666) && symlink(theirs.c_str(), out.c_str()) == 0;
             });
             return made.empty() ? theirs : std::string();
         },
         "0644 0", true},
        {"a person's own 0666 file in a sticky folder",
         [](const std::string& folder) {
             if (chmod(folder.c_str(), 01777) != 0) return std::string();
             const std::string out = folder + "/out";
             return MadeByPerson([&] { return PersonsOwnFile(out, 0666); });
         },
         "0644 0", true},
        {"a set-user-id program of root's",
         [](const std::string& folder) {
             ytest::WriteFile(folder + "/out", "old");
             return chmod((folder + "/out").c_str(), 04755) == 0 ? std::string() : std::string("no mode");
         },
         "0755 0", false},
        {"a private file of root's with the set-group-id and sticky bits",
         [](const std::string& folder) {
             ytest::WriteFile(folder + "/out", "old");
             return chmod((folder + "/out").c_str(), 03640) == 0 ? std::string() : std::string("no mode");
         },
         "0640 0", false},
    };
    int serial = 0;
    for (const OverCase& c : cases)
        for (const OverWriter& writer : kOverWriters) {
            SCOPED_TRACE(std::string(c.name) + ", " + writer.name);
            const std::string folder = P("case" + std::to_string(++serial));
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
            const std::string out = folder + "/out";
            // A setup that failed leaves nothing at out, or says what failed.
            const std::string aside = c.prepare(folder);
            const bool link = aside.size() > 0 && aside[0] == '/';
            const std::string asideBefore = link ? WhatItLeadsTo(aside) : std::string();
            if (!link) {
                ASSERT_EQ(aside, "");
            }
            ASSERT_NE(ytest::ModeAndOwner(out), "none");

            EXPECT_EQ(writer.write(out), "");
            struct stat st;
            ASSERT_EQ(lstat(out.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(ytest::ModeAndOwner(out), c.expected);
            EXPECT_EQ(writer.read(out), writer.name == std::string("gzip") ? "packed" : "store");
            if (link) {
                EXPECT_EQ(WhatItLeadsTo(aside), asideBefore);
            }
            if (c.person) {
                EXPECT_EQ(PersonAppendsTo(out), "refused");
            }
        }
    umask(umaskBefore);
}

}  // namespace
