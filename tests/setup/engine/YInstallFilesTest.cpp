/*
 * Exercises YInstallFiles end to end, installing and uninstalling small product definitions
 * written as XML and then looking at the files on disk and the counters. Each test builds a
 * Product, whose one context is shared by its runs, so an uninstallation sees the totals that the
 * installation before it left. The $T paths in the XML lead to the same folder that Read, Exists
 * and T resolve their relative names against. The later tests cover definitions that must be
 * refused, with the exact message expected.
 */
#include "setup/engine/YInstallFiles.h"

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

struct Product {
    // Declared before the context so that it is destroyed after it: once Install has run,
    // context.library is a raw pointer to this object.
    std::unique_ptr<YLargeResourceLibrary> library;
    YInstallContext context;

    explicit Product(const std::string& xml) : library(BuildLibrary(xml)) {
        context.scratch.SetSize(YInstallContext::kBlockSize);
    }
    // The library serves twice, as the definition to read and as the pointer the context holds
    // afterwards. Uninstall passes nullptr for the second, which clears context.library.
    void Install() { YInstallFiles(context, *library, library.get(), false); }
    void Uninstall() { YInstallFiles(context, *library, nullptr, true); }
};

// Has one file for each operation, plus copies that are taken, meant for another platform, or
// switched off. The second component has no enabled attribute, which counts as disabled, and the
// shortcut element must be passed over.
const char* const kProduct = R"(<setup name="Product">
  <files enabled="1" currentpath="$T/app/Product">
    <file name="main.bin" op="create" data="0123456789"/>
    <dir name="res" op="create"><file name="r.dat" op="update" data="abc"/></dir>
    <file name="keep.cfg" op="leave" filesize="99"/>
    <file name="old.bin" op="delete"/>
    <copy enabled="1" currentpath="$T/copies/mac"><extension src="bin" dst="exe"/></copy>
    <copy enabled="1" mac="0" currentpath="$T/copies/other"/>
    <copy enabled="0" currentpath="$T/copies/off"/>
  </files>
  <files currentpath="$T/disabled"><file name="x" op="create" data="x"/></files>
  <shortcut name="ignored here"/>
</setup>)";

TEST(YInstallFilesTest, InstallsComponentsAndCopiesAndCountsThem) {
    Product run(kProduct);
    run.Install();
    EXPECT_EQ("0123456789", Read("app/Product/main.bin"));
    EXPECT_EQ("abc", Read("app/Product/res/r.dat"));
    // The copy gets the same tree under its extension mapping.
    EXPECT_EQ("0123456789", Read("copies/mac/main.exe"));
    // The mapping covers only "bin", so r.dat keeps its name in the copy.
    EXPECT_EQ("abc", Read("copies/mac/res/r.dat"));
    EXPECT_FALSE(Exists("copies/mac/main.bin"));
    // A copy for another platform gets its folder but no files.
    EXPECT_TRUE(Exists("copies/other"));
    EXPECT_FALSE(Exists("copies/other/main.bin"));
    EXPECT_FALSE(Exists("copies/off"));
    EXPECT_FALSE(Exists("disabled"));
    // Counted twice: the component and its copy; "leave" is not counted and
    // only written files count bytes.
    EXPECT_EQ(6, run.context.totalItems);
    // 10 bytes of main.bin and 3 of r.dat make 13, twice 26. The filesize of 99 on keep.cfg adds
    // nothing.
    EXPECT_EQ(26, run.context.totalBytes);
    EXPECT_EQ(26, run.context.doneBytes);
    EXPECT_EQ(6, run.context.doneItems);
    // Nothing created old.bin, so deleting a file that is not there is no failure.
    EXPECT_EQ(0, run.context.failures);
    EXPECT_EQ(run.library.get(), run.context.library);
}

TEST(YInstallFilesTest, InstallThenUninstallLeavesNothing) {
    Product run(kProduct);
    run.Install();
    run.Uninstall();
    EXPECT_FALSE(Exists("app/Product"));
    EXPECT_FALSE(Exists("copies/mac"));
    EXPECT_TRUE(Exists("copies/other"));  // not a copy for this platform
    EXPECT_TRUE(Exists("app"));           // above the component's folder
    EXPECT_EQ(0, run.context.failures);
    // The uninstallation keeps the total of the installation but restarts doneItems: carried over,
    // the count would be 6 + 8 = 14.
    EXPECT_EQ(6, run.context.totalItems);
    EXPECT_EQ(8, run.context.doneItems);  // every file item, "leave" included
    EXPECT_EQ(nullptr, run.context.library);
}

// Stale values from earlier use of a context must not leak in: added to, doneItems would end at 56
// instead of 6.
TEST(YInstallFilesTest, CountersStartFromZero) {
    Product run(kProduct);
    run.context.doneItems = 50;
    run.context.failures = 3;
    run.context.totalBytes = 7;
    run.Install();
    EXPECT_EQ(6, run.context.doneItems);
    EXPECT_EQ(0, run.context.failures);
    EXPECT_EQ(26, run.context.totalBytes);
}

// Only "1" was seen to enable a component: a missing attribute and "yes" both leave it disabled.
// The second component also lacks currentpath, which is no error as long as nothing in it is
// enabled.
TEST(YInstallFilesTest, OnlyDisabledComponentsInstallNothing) {
    Product run(R"(<setup><files currentpath="$T/a"><file name="f" op="create" data="x"/></files>
      <files enabled="yes"><file name="f" op="create" data="x"/></files></setup>)");
    run.Install();
    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(0, run.context.totalItems);
    EXPECT_EQ(0, run.context.totalBytes);
    EXPECT_EQ(0, run.context.doneItems);
}

TEST(YInstallFilesTest, EnabledCopyOfADisabledComponentInstallsIntoTheCopyOnly) {
    Product run(R"(<setup><files currentpath="$T/own"><file name="f" op="create" data="x"/>
      <copy enabled="1" currentpath="$T/copy" createpath="0"/></files></setup>)");
    run.Install();
    EXPECT_EQ("x", Read("copy/f"));
    EXPECT_FALSE(Exists("own"));
    EXPECT_EQ(1, run.context.totalItems);
}

// The copy carries no uninstall attribute of its own, so it stays because its component does.
TEST(YInstallFilesTest, UninstallKeepsComponentsMarkedToStay) {
    Product run(R"(<setup><files enabled="1" uninstall="0" currentpath="$T/stay">
      <file name="f" op="create" data="x"/><copy enabled="1" currentpath="$T/staycopy"/></files></setup>)");
    run.Install();
    run.Uninstall();
    EXPECT_EQ("x", Read("stay/f"));
    EXPECT_EQ("x", Read("staycopy/f"));
    EXPECT_EQ(0, run.context.failures);
}

// The two components have opposite settings: "acopy" goes although its own createpath is "0", and
// "bcopy" stays although it has none. The setting decides about folders only, so the files go in
// both cases, and a folder kept this way is no failure.
TEST(YInstallFilesTest, CopyFoldersAreRemovedByTheComponentsCreatePath) {
    Product run(R"(<setup>
      <files enabled="1" currentpath="$T/a"><file name="f" op="create" data="x"/>
        <copy enabled="1" createpath="0" currentpath="$T/acopy"/></files>
      <files enabled="1" createpath="0" currentpath="$T/b"><file name="g" op="create" data="y"/>
        <copy enabled="1" currentpath="$T/bcopy"/></files>
    </setup>)");
    run.Install();
    run.Uninstall();
    EXPECT_FALSE(Exists("a"));
    EXPECT_FALSE(Exists("acopy"));
    EXPECT_TRUE(Exists("b"));
    EXPECT_TRUE(Exists("bcopy"));
    EXPECT_FALSE(Exists("b/g"));
    EXPECT_FALSE(Exists("bcopy/g"));
    EXPECT_EQ(0, run.context.failures);
}

// The product's own file goes, but the folder still holds "mine" and cannot be removed, which is
// the single failure.
TEST(YInstallFilesTest, ComponentFolderWithUserFilesCountsOneFailure) {
    Product run(R"(<setup><files enabled="1" currentpath="$T/p"><file name="f" op="create" data="x"/></files></setup>)");
    run.Install();
    ytest::WriteFile(T("p/mine"), "user");
    run.Uninstall();
    EXPECT_EQ("user", Read("p/mine"));
    EXPECT_FALSE(Exists("p/f"));
    EXPECT_EQ(1, run.context.failures);
}

// Each definition starts with a valid component and has the faulty one second, so a check made
// while installing would already have written first/f. The last three faults sit in components
// that are not enabled, which shows that those are checked too.
TEST(YInstallFilesTest, MissingAttributesStopBeforeAnyFileIsWritten) {
    const char* cases[][2] = {
        {R"(<setup><files enabled="1" currentpath="$T/first"><file name="f" op="create" data="x"/></files>
            <files enabled="1"><file name="g" op="create" data="y"/></files></setup>)",
         "Could not find required attribute (currentpath)."},
        {R"(<setup><files enabled="1" currentpath="$T/first"><file name="f" op="create" data="x"/></files>
            <files><copy enabled="1" mac="0"/></files></setup>)",
         "Could not find required attribute (currentpath)."},
        {R"(<setup><files enabled="1" currentpath="$T/first"><file name="f" op="create" data="x"/></files>
            <files><file name="g"/></files></setup>)",
         "Could not find required attribute (op)."},
        {R"(<setup><files enabled="1" currentpath="$T/first"><file name="f" op="create" data="x"/></files>
            <files><file name="g" op="update"/></files></setup>)",
         "Could not find required attribute (filesize)."},
    };
    for (const auto& c : cases) {
        Product run(c[0]);
        EXPECT_EQ(c[1], MessageOf([&] { run.Install(); })) << c[0];
        EXPECT_FALSE(Exists("first/f"));
        // Clears the folder, should the refused run have made it, before the next case uses the
        // same path. The result is ignored because the folder may not exist.
        std::remove(T("first").c_str());
    }
    // Uninstalling an enabled component needs its folder too.
    Product run(R"(<setup><files enabled="1"><file name="f" op="create" data="x"/></files></setup>)");
    EXPECT_EQ("Could not find required attribute (currentpath).", MessageOf([&] { run.Uninstall(); }));
}

TEST(YInstallFilesTest, ExtensionWithoutItsMappingIsRefused) {
    Product run(R"(<setup><files currentpath="$T/x"><file name="f.a" op="create" data="x"/>
      <copy enabled="1" currentpath="$T/c"><extension src="a"/></copy></files></setup>)");
    EXPECT_EQ("Could not find required attribute (dst).", MessageOf([&] { run.Install(); }));
}

TEST(YInstallFilesTest, NamesAndOperationsIgnoreCase) {
    Product run(R"(<setup><FILES Enabled="1" CurrentPath="$T/p"><FILE Name="f" OP="Create" data="x"/>
      <Dir name="d" op="CREATE"/><Copy ENABLED="1" currentpath="$T/c"><Extension SRC="f" DST="g"/></Copy>
      </FILES></setup>)");
    run.Install();
    EXPECT_EQ("x", Read("p/f"));
    EXPECT_TRUE(Exists("p/d"));
    // The mapping applies to extensions, not whole names: "f" has none, so the copy is still
    // called "f" and not "g".
    EXPECT_EQ("x", Read("c/f"));
}

}  // namespace
