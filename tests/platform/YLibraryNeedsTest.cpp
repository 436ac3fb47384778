/*
 * Builds small ELF libraries and loader caches byte by byte, damages them at known offsets, and
 * compares the answers of the library reader and the judge with exact text. The first test reads
 * damaged files through Read, in a child with a memory limit. The others hand whole trees of
 * libraries and configuration files to Judged, which turns a refusal into one line. They share the
 * loader configuration set for testing, so it is set before a judgement that depends on it and set
 * again in TearDown. The judge tests run only as root.
 */
#include "platform/YLibraryNeeds.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/YTestSupport.h"

namespace {

using YPlatform::LibraryNeeds;
using YPlatform::LibraryRefusal;

// A small library file of this machine: ELF header, a loadable segment
// over the whole file, a dynamic section naming `needed` and `runpath`,
// and its string table; where each part lies, for damaging it.
struct Elf {
    std::string bytes;
    // tableSize counts the table without its padding, as DT_STRSZ states it. dynamicHeaderAt is
    // where the program header describing the dynamic section lies, dynamicAt where the section
    // itself lies; damaging one leaves the other whole.
    size_t tableAt = 0, tableSize = 0, dynamicAt = 0, dynamicHeaderAt = 0;
};

// Lays the parts out in the order header, two program headers, string table, dynamic section. With
// needed {"libone.so.1", "libtwo.so"} and run-path "$ORIGIN/lib" the table starts at 64 + 2 * 56 =
// 176, the dynamic section at 216, and the file is 312 bytes long.
Elf MakeLibrary(const std::vector<std::string>& needed, const std::string& runpath = std::string()) {
    Elf elf;
    const size_t programsAt = sizeof(Elf64_Ehdr);
    elf.tableAt = programsAt + 2 * sizeof(Elf64_Phdr);
    // Byte 0 is a NUL, so the first name starts at offset 1. In the example above the names start
    // at 1, 13 and 23, and the table ends at 35.
    std::string table(1, '\0');
    std::vector<Elf64_Dyn> entries;
    for (const std::string& name : needed) {
        entries.push_back({DT_NEEDED, {table.size()}});
        table += name + '\0';
    }
    // An empty run-path leaves DT_RUNPATH out altogether, so this helper cannot make a library
    // whose run-path is present but empty.
    if (!runpath.empty()) {
        entries.push_back({DT_RUNPATH, {table.size()}});
        table += runpath + '\0';
    }
    // Taken before the padding, so the stated size ends right after the last name's NUL. The
    // padding then rounds 35 up to 40, which keeps the 8-byte fields of the dynamic section
    // aligned.
    elf.tableSize = table.size();
    table.resize((table.size() + 7) / 8 * 8, '\0');
    elf.dynamicAt = elf.tableAt + table.size();
    // These two go in front, once the table's size is known, so their places do not depend on the
    // names. The tests count on it: from dynamicAt, the table's address is at 8, its size at 24
    // and the first needed name's offset at 40.
    entries.insert(entries.begin(), {{DT_STRTAB, {elf.tableAt}}, {DT_STRSZ, {elf.tableSize}}});
    entries.push_back({DT_NULL, {0}});
    const size_t dynamicSize = entries.size() * sizeof(Elf64_Dyn), total = elf.dynamicAt + dynamicSize;

    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = programsAt;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    // The loadable segment keeps offset 0 and address 0, so an address in the file equals its
    // offset. That is why DT_STRTAB can hold tableAt as it is.
    Elf64_Phdr programs[2] = {};
    programs[0].p_type = PT_LOAD;
    programs[0].p_filesz = programs[0].p_memsz = total;
    programs[0].p_align = 0x1000;
    programs[1].p_type = PT_DYNAMIC;
    programs[1].p_offset = programs[1].p_vaddr = elf.dynamicAt;
    programs[1].p_filesz = programs[1].p_memsz = dynamicSize;
    elf.dynamicHeaderAt = programsAt + sizeof(Elf64_Phdr);
    elf.bytes.assign(reinterpret_cast<const char*>(&header), sizeof header);
    elf.bytes.append(reinterpret_cast<const char*>(programs), sizeof programs);
    elf.bytes += table;
    elf.bytes.append(reinterpret_cast<const char*>(entries.data()), dynamicSize);
    return elf;
}

// The bytes with those at offset replaced by value's.
template <typename T>
std::string With(std::string bytes, size_t offset, T value) {
    // The type of value decides how many bytes change, hence the explicit types at the calls:
    // With<char> changes the class byte alone, where a plain int would overwrite the three
    // identification bytes after it too. The field must lie within the bytes, or the string would
    // grow or replace would throw.
    bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

// What ReadLibraryNeeds answers for path, in a child that may not take
// more memory than a library's reader needs: "errno: why".
std::string Read(const std::string& path) {
    return ytest::RunWithMemoryLimit(
        [&] {
            LibraryNeeds needs;
            std::string why;
            const int error = YPlatform::ReadLibraryNeeds(path, &needs, &why);
            // An empty why still leaves the separator, so a good library reads "0: " and then "
            // needs ...", with two spaces, and a missing file reads "ENOENT: ".
            std::string said = std::string(error == 0 ? "0" : strerrorname_np(error)) + ": " + why;
            for (const std::string& name : needs.needed) said += " needs " + name;
            if (needs.hasRunpath) said += " runpath " + needs.runpath;
            return said;
        },
        size_t(64) << 20);
}

TEST(YLibraryNeedsTest, ADamagedOrHostileFileIsAClearAnswerInBoundedMemory) {
    const Elf good = MakeLibrary({"libone.so.1", "libtwo.so"}, "$ORIGIN/lib");
    const size_t dynamicOffset = good.dynamicHeaderAt + offsetof(Elf64_Phdr, p_offset);
    const size_t dynamicSize = good.dynamicHeaderAt + offsetof(Elf64_Phdr, p_filesz);
    // 65,000 libraries needed, each by one name as long as a path may be.
    std::string longNames;
    {
        // The table holds the 4,000-byte name once, and each entry points at it by offset 1. The
        // file stays near 1 MB, yet copying the name for 65,000 entries would take about 260 MB,
        // far over the child's 64 MiB.
        const Elf one = MakeLibrary({std::string(4000, 'n')});
        Elf64_Dyn entry{DT_NEEDED, {1}};
        std::string entries;
        for (size_t i = 0; i < 65000; ++i) entries.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        Elf64_Dyn head[2] = {{DT_STRTAB, {one.tableAt}}, {DT_STRSZ, {one.tableSize}}};
        longNames = one.bytes.substr(0, one.dynamicAt) +
                    std::string(reinterpret_cast<const char*>(head), sizeof head) + entries +
                    std::string(sizeof(Elf64_Dyn), '\0');
        // Both program headers must state the grown sizes. Otherwise the entries would lie beyond
        // the stated dynamic section, and the case would not reach the count of names.
        longNames = With<uint64_t>(longNames, one.dynamicHeaderAt + offsetof(Elf64_Phdr, p_filesz),
                                   longNames.size() - one.dynamicAt);
        longNames = With<uint64_t>(longNames, sizeof(Elf64_Ehdr) + offsetof(Elf64_Phdr, p_filesz), longNames.size());
    }
    // The numbers are chosen against the 312-byte library. Headers starting 8 bytes before the end
    // cannot fit their 112 bytes; a cut at dynamicAt + 20 leaves 20 of the section's 96 bytes. A
    // table size of 5 covers the first NUL and "libo", so the first name has no end inside it.
    const struct Case {
        const char* name;
        std::string bytes;
        std::string said;
    } cases[] = {
        {"a library", good.bytes, "0:  needs libone.so.1 needs libtwo.so runpath $ORIGIN/lib"},
        {"a header cut short", good.bytes.substr(0, 30), "EINVAL: its ELF header is cut short"},
        {"a magic number cut short", good.bytes.substr(0, 3), "EINVAL: it is not an ELF file"},
        {"a 32-bit file", With<char>(good.bytes, EI_CLASS, ELFCLASS32),
         "ENOEXEC: it is not a 64-bit library of this machine"},
        {"program headers past the end",
         With<uint64_t>(good.bytes, offsetof(Elf64_Ehdr, e_phoff), good.bytes.size() - 8),
         "EINVAL: its program headers lie outside the file"},
        {"a huge count of program headers", With<uint16_t>(good.bytes, offsetof(Elf64_Ehdr, e_phnum), 60000),
         "EINVAL: its program headers lie outside the file"},
        {"program headers of another size", With<uint16_t>(good.bytes, offsetof(Elf64_Ehdr, e_phentsize), 1),
         "EINVAL: its program headers lie outside the file"},
        {"a dynamic section past the end", With<uint64_t>(good.bytes, dynamicOffset, uint64_t(1) << 62),
         "EINVAL: its dynamic section lies outside the file"},
        {"a huge dynamic section", With<uint64_t>(good.bytes, dynamicSize, uint64_t(1) << 40),
         "EINVAL: its dynamic section lies outside the file"},
        {"a file cut in its dynamic section", good.bytes.substr(0, good.dynamicAt + 20),
         "EINVAL: its dynamic section lies outside the file"},
        {"a string table past the end", With<uint64_t>(good.bytes, good.dynamicAt + 8, 0x7FFF0000),
         "EINVAL: its string table lies outside the file"},
        {"a huge string table", With<uint64_t>(good.bytes, good.dynamicAt + 24, uint64_t(1) << 50),
         "EINVAL: its string table lies outside the file"},
        {"a string table without an end", With<uint64_t>(good.bytes, good.dynamicAt + 24, 5),
         "EINVAL: a name in its dynamic section lies outside its string table"},
        {"a name past its string table", With<uint64_t>(good.bytes, good.dynamicAt + 40, 0xFFFFFFFFFFFFull),
         "EINVAL: a name in its dynamic section lies outside its string table"},
        {"a huge count of long names", longNames,
         "EINVAL: its dynamic section names more libraries than a library needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = ytest::TempDir() + "/library.so";
        ytest::WriteFile(file, c.bytes);
        EXPECT_EQ(c.said, Read(file));
    }
    // What is no plain file is never opened for reading: a FIFO nobody
    // writes to answers at once, a device is not touched.
    const std::string fifo = ytest::TempDir() + "/fifo.so", device = ytest::TempDir() + "/device.so";
    // An ordinary open for reading would wait here for a writer, so a reader that opened before
    // checking the kind of file would hang the test.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    for (const std::string& path : {fifo, device, ytest::TempDir()}) {
        SCOPED_TRACE(path);
        if (path == device && mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
            continue;  // making a device needs root
        EXPECT_EQ("EINVAL: it is not a plain file", Read(path));
    }
    EXPECT_EQ("ENOENT: ", Read(ytest::TempDir() + "/missing.so"));
}

// The judge of what the loader takes in: each limit it meets refuses and
// says which, and the loader's tokens are read as the loader reads them.
class YLibraryNeedsJudgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running. The chown in the cache test needs
        // root as well.
        if (geteuid() != 0)
            GTEST_SKIP() << "only the administrator's own folders are judged safe";
    }
    // Runs after a skipped test too. Without it the next test would start with a configuration
    // file from this test's temporary folder.
    void TearDown() override { YPlatform::SetLoaderConfigurationForTesting(std::string()); }

    // The refusal for the library at path: "kind library detail (limit most)".
    static std::string Judged(const std::string& path) {
        LibraryRefusal refusal;
        const int error = YPlatform::JudgeLibraryNeeds(path, &refusal);
        if (error != 0)
            return std::string("error ") + strerrorname_np(error);
        // Indexed by the numeric value of refusal.kind, so the order must match the enumeration; a
        // kind added there needs its word here, or the lookup runs past the array.
        static const char* const kKinds[] = {"none", "unreadable", "folder", "entry", "needed", "missing", "limit"};
        // Both separators stay when library or detail is empty: no refusal reads "none" and two
        // spaces, and a limit met in a configuration file has two spaces after "limit".
        std::string said = std::string(kKinds[refusal.kind]) + " " + refusal.library + " " + refusal.detail;
        if (refusal.kind == LibraryRefusal::Limit)
            said += " (" + std::to_string(refusal.limit) + " " + std::to_string(refusal.most) + ")";
        return said;
    }
};

TEST_F(YLibraryNeedsJudgeTest, EveryLimitRefusesAndSaysWhich) {
    const std::string base = ytest::TempDir();
    // 66 libraries, each needing the next through "$ORIGIN".
    for (int link = 0; link <= 65; ++link) {
        std::vector<std::string> needed;
        // The last library needs nothing, so the chain ends at libdeep65. It lies 65 steps below
        // libdeep0, one more than the 64 allowed, and is the one named in the refusal.
        if (link < 65)
            needed.push_back("libdeep" + std::to_string(link + 1) + ".so");
        ytest::WriteFile(base + "/deep/libdeep" + std::to_string(link) + ".so", MakeLibrary(needed, "$ORIGIN").bytes);
    }
    // A library that needs one found nowhere, so the loader reads its
    // configuration: each file below leads it past one of its limits.
    const std::string lonely = base + "/lonely/lib.so";
    ytest::WriteFile(lonely, MakeLibrary({"libyno_such_library.so.9"}).bytes);
    const std::string conf = base + "/conf";
    // Counting deep0.conf itself, deep0 to deep15 are the sixteen files allowed, so the refusal
    // names deep16.conf.
    for (int depth = 0; depth < 20; ++depth)
        ytest::WriteFile(conf + "/deep" + std::to_string(depth) + ".conf",
                         "include deep" + std::to_string(depth + 1) + ".conf\n");
    // Starting at 1000 gives the names equal length, so their sorted order is also their numeric
    // order. many.conf counts as the first file and 1000 to 1254 as the next 255, which makes
    // 1255.conf the 257th.
    for (int file = 0; file < 300; ++file)
        ytest::WriteFile(conf + "/many/" + std::to_string(1000 + file) + ".conf", "/usr/lib\n");
    ytest::WriteFile(conf + "/many.conf", "include many/*.conf\n");
    ytest::WriteFile(conf + "/long.conf", "/usr/lib" + std::string(5000, '/') + "\n");
    std::string folders;
    for (int folder = 0; folder < 1100; ++folder)
        folders += "/usr/lib/none" + std::to_string(folder) + "\n";
    ytest::WriteFile(conf + "/folders.conf", folders);
    ytest::WriteFile(conf + "/plain.conf", "# nothing else\n/usr/local/lib\n");
    // A library that needs 1,025 others, and one whose run-path stands for
    // more folders than are judged.
    std::vector<std::string> wide;
    // The needing library counts too: lib.so and libwide0 to libwide1022 make 1,024, so
    // libwide1023 is the first one too many.
    for (int library = 0; library < 1025; ++library) {
        wide.push_back("libwide" + std::to_string(library) + ".so");
        ytest::WriteFile(base + "/wide/" + wide.back(), MakeLibrary({}).bytes);
    }
    ytest::WriteFile(base + "/wide/lib.so", MakeLibrary(wide, "$ORIGIN").bytes);
    // The 256 folders are four readings for each of four $LIB tokens, 4 * 4 * 4 * 4, against a
    // limit of 64.
    ytest::WriteFile(base + "/tokens/lib.so", MakeLibrary({}, "/$LIB/$LIB/$LIB/$LIB").bytes);
    const struct Case {
        const char* name;
        std::string configuration;
        std::string library;
        std::string said;
    } cases[] = {
        {"libraries needed 65 deep", "", base + "/deep/libdeep0.so",
         "limit " + base + "/deep/libdeep65.so  (0 64)"},
        {"more than 1024 libraries", "", base + "/wide/lib.so", "limit " + base + "/wide/libwide1023.so  (1 1024)"},
        {"a run-path of 256 folders", "", base + "/tokens/lib.so",
         "limit " + base + "/tokens/lib.so /$LIB/$LIB/$LIB/$LIB (2 64)"},
        {"a library found nowhere", conf + "/plain.conf", lonely, "missing " + lonely + " libyno_such_library.so.9"},
        {"includes deeper than 16", conf + "/deep0.conf", lonely, "limit  " + conf + "/deep16.conf (4 16)"},
        {"more than 256 files included", conf + "/many.conf", lonely, "limit  " + conf + "/many/1255.conf (5 256)"},
        {"a line longer than 4096 bytes", conf + "/long.conf", lonely, "limit  " + conf + "/long.conf (7 4096)"},
        {"more than 1024 folders", conf + "/folders.conf", lonely, "limit  " + conf + "/folders.conf (6 1024)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that none is judged with the configuration of the case
        // before.
        YPlatform::SetLoaderConfigurationForTesting(c.configuration);
        EXPECT_EQ(c.said, Judged(c.library));
    }
}

// A loader's cache holding each name and path, in the form the loader reads.
std::string MakeCache(const std::vector<std::pair<std::string, std::string>>& entries) {
    const uint32_t count = uint32_t(entries.size());
    std::string head = std::string("glibc-ld.so.cache1.1") + std::string(28, '\0'), table, strings;
    std::memcpy(&head[20], &count, sizeof count);
    uint32_t at = uint32_t(head.size() + 24 * entries.size());
    for (const auto& entry : entries) {
        const int32_t flags = 0x0303;
        const uint32_t key = at, value = at + uint32_t(entry.first.size()) + 1, unused = 0;
        const uint64_t hwcap = 0;
        table.append(reinterpret_cast<const char*>(&flags), 4).append(reinterpret_cast<const char*>(&key), 4);
        table.append(reinterpret_cast<const char*>(&value), 4).append(reinterpret_cast<const char*>(&unused), 4);
        table.append(reinterpret_cast<const char*>(&hwcap), 8);
        strings += entry.first + '\0' + entry.second + '\0';
        // Worked out again from the strings so far, so the next record points just past the NUL of
        // this entry's path.
        at = uint32_t(head.size() + 24 * entries.size() + strings.size());
    }
    return head + table + strings;
}

// What the loader's cache names is judged as what the loader opens.
TEST_F(YLibraryNeedsJudgeTest, WhatTheLoadersCacheNamesIsJudged) {
    const std::string base = ytest::TempDir(), needer = base + "/needer/lib.so";
    ytest::WriteFile(needer, MakeLibrary({"libycached.so.1"}).bytes);
    const std::string roots = base + "/roots/libycached.so.1", persons = base + "/persons/libycached.so.1";
    ytest::WriteFile(roots, MakeLibrary({}).bytes);
    ytest::WriteFile(persons, MakeLibrary({}).bytes);
    // Only the folder changes hands; the library in it still belongs to root. The refusals below
    // therefore come from who owns the folder, since its owner can replace what lies in it.
    ASSERT_EQ(0, chown((base + "/persons").c_str(), 65534, 65534));
    ytest::WriteFile(base + "/plain.conf", "\n");
    // A cache that cannot be read is reported against the running program, not against the library
    // judged, so the expected text needs the program's own path.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe");
    const std::string cache = base + "/ld.so.cache";
    // The entry for libother.so points nowhere and still causes no refusal, because nothing judged
    // needs that name. Cut to 70 bytes, this cache states two records but holds only 22 bytes of
    // the first.
    const std::string good = MakeCache({{"libother.so", "/nowhere/libother.so"}, {"libycached.so.1", roots}});
    const struct Case {
        const char* name;
        std::string cache;
        std::string said;
    } cases[] = {
        {"the administrator's library", good, "none  "},
        {"the person's library", MakeCache({{"libycached.so.1", persons}}), "needed " + needer + " " + persons},
        {"the administrator's after the person's",
         MakeCache({{"libycached.so.1", roots}, {"libycached.so.1", persons}}),
         "needed " + needer + " " + persons},
        {"a missing library in the person's folder", MakeCache({{"libycached.so.1", base + "/persons/libgone.so"}}),
         "folder " + needer + " " + base + "/persons"},
        {"more entries than the file holds", good.substr(0, 70), "limit " + program + " " + cache + " (8 0)"},
        {"a name without an end", good.substr(0, good.size() - 1), "limit " + program + " " + cache + " (8 0)"},
        {"another form", "ld.so-1.7.0" + good, "limit " + program + " " + cache + " (8 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::WriteFile(cache, c.cache);
        YPlatform::SetLoaderConfigurationForTesting(base + "/plain.conf", cache);
        EXPECT_EQ(c.said, Judged(needer));
    }
}

TEST_F(YLibraryNeedsJudgeTest, RunPathEntriesAreReadAsTheLoaderReadsThem) {
    const std::string base = ytest::TempDir() + "/tokens";
    // A token's name runs on through letters and underscores, so $ORIGINAL and $ORIGIN_lib are
    // refused as unknown names, not read as $ORIGIN with text after it. The accepted folders need
    // not exist. A relative entry is refused, as it would depend on the folder the process runs
    // in.
    const struct Case {
        const char* name;
        std::string runpath;
        std::string said;  // after the kind and the library
    } cases[] = {
        {"$ORIGIN", "$ORIGIN/lib", ""},
        {"${ORIGIN}", "${ORIGIN}/lib", ""},
        {"$LIB and $PLATFORM", "$ORIGIN/$LIB/${PLATFORM}", ""},
        {"a longer name than $ORIGIN", "$ORIGINAL/lib", "$ORIGINAL/lib"},
        {"$ORIGIN and an underscore", "$ORIGIN_lib", "$ORIGIN_lib"},
        {"a brace without its end", "${ORIGIN/lib", "${ORIGIN/lib"},
        {"a token of no meaning", "/usr/$HOME/lib", "/usr/$HOME/lib"},
        {"an empty entry", "$ORIGIN::/usr/lib", ""},
        {"a relative folder", "lib", "lib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index names its folder, so each library has an $ORIGIN of its own. It needs
        // no other library, which shows that run-path entries are judged even when nothing is
        // looked up through them.
        const std::string library = base + "/" + std::to_string(&c - cases) + "/lib.so";
        ytest::WriteFile(library, MakeLibrary({}, c.runpath).bytes);
        // An empty said stands for acceptance except in the case with "::". There the refused
        // entry is itself empty, so the expected line is "entry", the library and a trailing
        // space.
        const std::string kind = c.said.empty() && c.runpath.find("::") == std::string::npos ? "none" : "entry";
        EXPECT_EQ(kind == "none" ? "none  " : "entry " + library + " " + c.said, Judged(library));
    }
}

}  // namespace
