#include "setup/engine/YInstallState.h"

#include <sys/stat.h>
#include <unistd.h>

#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallRecord.h"
#include "setup/engine/YInstallRun.h"

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

TEST(YInstallStateTest, SavedStateKeepsTheDefinitionAndAddsTheRootAttributes) {
    YXmlItem root;
    Parse(root, R"(<setup name="Product" id="p1"><files enabled="1" currentpath="/x"><file name="f" op="create"/></files></setup>)");
    YFile::CreatePath(Text(T("main")));
    YSaveInstallationState(root, Text(T("main")), 1);
    const std::string text = Read("main/setup.state");
    EXPECT_EQ(0u, text.find("<?xml")) << text;
    EXPECT_NE(std::string::npos, text.find("utf-8")) << text;
    YXmlItem loaded;
    loaded.LoadFile(Text(T("main/setup.state")));
    EXPECT_EQ(T("main"), Utf8(loaded.GetRequiredAttribute(YString("mainpath"))));
    EXPECT_EQ("1", Utf8(loaded.GetRequiredAttribute(YString("adminrights"))));
    EXPECT_EQ("Product", Utf8(loaded.GetRequiredAttribute(YString("name"))));
    EXPECT_EQ("/x", Utf8(loaded.FindSubItem(YString("files"))->GetRequiredAttribute(YString("currentpath"))));
    // Attributes are written in name order.
    EXPECT_LT(text.find("adminrights"), text.find("mainpath"));
    EXPECT_LT(text.find("mainpath"), text.find("name="));

    YSaveInstallationState(root, Text(T("main")), 0);
    loaded.LoadFile(Text(T("main/setup.state")));
    EXPECT_EQ("0", Utf8(loaded.GetRequiredAttribute(YString("adminrights"))));
    // A folder that does not exist fails.
    EXPECT_THROW(YSaveInstallationState(root, Text(T("nowhere")), 1), YException);
}

// Text from UTF-8, with \uXXXX units kept as they are (a lone surrogate too).
YString Units(const std::u16string& units) {
    return YString::FromCharsExact(reinterpret_cast<const char16*>(units.data()), int32(units.size()));
}

TEST(YInstallStateTest, AStreamedRecordIsWrittenByteForByteAsTheDocumentWriterWritesIt) {
    YInstallRecordItem folder;
    folder.type = YInstallRecordItem::kFolder;
    YInstallRecordItem file;
    file.size = 12;
    file.md5 = Text("0CC175B9C0F1B6A831C399E269772661");
    YInstallRecordItem kept = file;
    kept.md5 = YString();
    kept.kept = Text("a&b.txt.ysetup-kept");
    YInstallRecordItem link;
    link.type = YInstallRecordItem::kLink;
    link.target = Text("/opt/\"quoted\" <target> & 'more'");
    // Whole paths and paths by their folders: a chain, a sibling of a folder
    // above the last one, a new whole path, the root folder, and names the
    // writer escapes or encodes.
    YInstallRecord record;
    const auto byPath = [&](YInstallRecordItem item, const YString& path) {
        item.path = path;
        record.push_back(item);
        return record.size() - 1;
    };
    const size_t top = byPath(folder, Text(T("main")));
    const size_t a = record.size();
    record.AddIn(top, Text("a&b <c>"), folder);
    const size_t b = record.size();
    record.AddIn(a, Units(u"d\u00e9j\u00e0 \u65e5\u672c \U0001F600"), folder);
    record.AddIn(b, Text("f.txt"), file);
    record.AddIn(a, Text("sibling \"q\" 'a'"), kept);
    record.AddIn(b, Units(u"lone \xD800 x"), folder);
    byPath(link, Text(T("menu/Tool")));
    const size_t root = byPath(folder, Text("/"));
    record.AddIn(root, Text("top"), folder);
    record.AddIn(b, Text("again.txt"), file);
    EXPECT_EQ(T("main") + "/a&b <c>/sibling \"q\" 'a'", Utf8(record.PathOf(4)));
    EXPECT_EQ("/top", Utf8(record.PathOf(root + 1)));

    const char* const documents[] = {
        R"(<setup name="Product"><files enabled="1" currentpath="/x"><dir name="d"><file name="f" op="create"/></dir></files></setup>)",
        R"(<setup name="P &amp; Q"/>)",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        for (const bool empty : {false, true}) {
            const YInstallRecord written = empty ? YInstallRecord() : record;
            // As the installation lays out its state: the record, then the
            // earlier packages.
            YXmlItem streamed;
            Parse(streamed, document);
            YWriteInstallRecord(streamed, std::vector<YInstallRecordItem>());
            Parse(*streamed.AddSubItem(YString("package")), R"(<package time="2024-01-01 00:00:00.0" name="a&lt;b"/>)");
            YXmlItem whole;
            Parse(whole, document);
            YWriteInstallRecord(whole, written.Items());
            Parse(*whole.AddSubItem(YString("package")), R"(<package time="2024-01-01 00:00:00.0" name="a&lt;b"/>)");
            whole.SetAttribute(YString("mainpath"), Text(T("main")));
            whole.SetAttribute(YString("adminrights"), YString("1"));
            YMemoryStream expected;
            whole.Save(expected, false, YString("utf-8"));

            YFile::CreatePath(Text(T("main")));
            YInstallRun run;
            YSaveInstallationState(streamed, Text(T("main")), 1, run, written);
            run.Commit();
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.GetBuffer().Data()), size_t(expected.GetLength())),
                      Read("main/setup.state"));
            // The last whole state beside it: the same text.
            EXPECT_EQ(Read("main/setup.state"), Read("main/setup.state.backup"));
            EXPECT_TRUE(run.record.empty());
        }
    }
    // Without the empty record to fill, nothing is written.
    YXmlItem bare;
    Parse(bare, documents[1]);
    YInstallRun run;
    EXPECT_THROW(YSaveInstallationState(bare, Text(T("elsewhere")), 1, run, record), YException);
    run.Commit();
    EXPECT_FALSE(Exists("elsewhere/setup.state"));
}

TEST(YInstallStateTest, ARecordReadByFoldersAndNamesHoldsEveryItemAsWritten) {
    // Each item's path, whether it is a folder, and the item it is read as
    // lying in (-1: held whole).
    struct Item {
        std::u16string path;
        bool folder;
        int64 in;
    };
    const struct {
        const char* name;
        std::vector<Item> items;
    } cases[] = {
        {"a chain, and back up it",
         {{u"/m", true, -1},
          {u"/m/a", true, 0},
          {u"/m/a/b", true, 1},
          {u"/m/a/b/f.txt", false, 2},
          {u"/m/a/g.txt", false, 1},
          {u"/m/déjà Ø00", false, 0}}},
        {"what is no single name after a folder",
         {{u"/m", true, -1},
          {u"/m/a/../../etc", false, -1},
          {u"/m/.", true, -1},
          {u"/m/..", true, -1},
          {u"/m/a\\b", false, -1},
          {u"/m/a/", true, -1},
          {u"/m/", true, -1},
          {u"/mx/y", false, -1}}},
        {"repeated '/' read as one, as an earlier version wrote them",
         {{u"/n", true, -1}, {u"/n//x", false, 0}, {u"/n///y", true, 0}, {u"/n///y//z", false, 2}}},
        {"folders that are no folder to lie in",
         {{u"/p/", true, -1},
          {u"/p//x", false, -1},
          {u"/p/x", false, -1},
          {u"/", true, -1},
          {u"/top", true, -1},
          {u"/q/file", false, -1},
          {u"/q/file/x", false, -1},
          {u"rel", true, -1},
          {u"rel/x", false, -1},
          {u"", true, -1},
          {u"/x", false, -1}}},
        {"an item before its folder",
         {{u"/q/a/x.txt", false, -1}, {u"/q/a", true, -1}, {u"/q/a/y.txt", false, 1}}},
        {"across folders and back",
         {{u"/j1", true, -1},
          {u"/j2", true, -1},
          {u"/j1/x", false, 0},
          {u"/j2/y", false, 1},
          {u"/ab", true, -1},
          {u"/ac/x", false, -1},
          {u"/j1/j", true, 0},
          {u"/j2/z", false, 1}}},
        {"a folder read long before",
         {{u"/k0", true, -1}, {u"/k1", true, -1}, {u"/k2", true, -1}, {u"/k3", true, -1}, {u"/k4", true, -1},
          {u"/k5", true, -1}, {u"/k6", true, -1}, {u"/k7", true, -1}, {u"/k1/x", false, 1}, {u"/k8", true, -1},
          {u"/k0/x", false, -1}, {u"/k1/y", false, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<YInstallRecordItem> items;
        for (const Item& one : c.items) {
            YInstallRecordItem item;
            item.path = Units(one.path);
            item.type = one.folder ? YInstallRecordItem::kFolder : YInstallRecordItem::kFile;
            if (!one.folder) {
                item.size = int64(items.size());
                item.md5 = Text("0CC175B9C0F1B6A831C399E269772661");
                item.kept = items.size() % 2 == 0 ? YString() : Text("kept");
            }
            items.push_back(item);
        }
        YXmlItem root;
        Parse(root, "<setup/>");
        YWriteInstallRecord(root, items);
        std::vector<YInstallRecordItem> whole;
        ASSERT_TRUE(YReadInstallRecord(root, whole));
        YInstallRecord record;
        ASSERT_TRUE(YReadInstallRecord(root, record));
        ASSERT_EQ(items.size(), whole.size());
        ASSERT_EQ(items.size(), record.size());
        YInstallRecord::Paths paths(record);
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(Utf8(items[i].path));
            EXPECT_EQ(c.items[i].in, record.FolderOf(i));
            const YInstallRecordItem read = record[i];
            EXPECT_TRUE(YSameText(whole[i].path, read.path));
            EXPECT_TRUE(YSameText(whole[i].path, paths.Of(i)));
            EXPECT_EQ(items[i].type, read.type);
            EXPECT_EQ(items[i].size, read.size);
            EXPECT_TRUE(YSameText(items[i].md5, read.md5));
            EXPECT_TRUE(YSameText(items[i].kept, read.kept));
        }
        // Made again from the end, as an uninstallation walks.
        for (size_t i = items.size(); i-- > 0;) EXPECT_TRUE(YSameText(whole[i].path, paths.Of(i)));
    }
    YXmlItem none;
    Parse(none, "<setup/>");
    YInstallRecord record;
    EXPECT_FALSE(YReadInstallRecord(none, record));
}

// The last whole state is read only as the state of the same product in the
// same folder, whole; any file there that shows the product's state, whole
// or damaged, counts as the product's.
TEST(YInstallStateTest, TheLastWholeStateIsTakenOnlyWholeAndForTheSameProductAndFolder) {
    YFile::CreatePath(Text(T("main")));
    const std::string state = T("main/setup.state");
    const std::string backup = T("main/setup.state.backup");
    YXmlItem root;
    Parse(root, R"(<setup name="Product"><files enabled="1" currentpath=")" + T("main/Files") +
                    R"("><file name="f" op="create"/></files></setup>)");
    YWriteInstallRecord(root, std::vector<YInstallRecordItem>());
    {
        YInstallRun run;
        YSaveInstallationState(root, Text(T("main")), 1, run);
        run.Commit();
    }
    const std::string whole = Read("main/setup.state");
    ASSERT_EQ(whole, Read("main/setup.state.backup"));
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;  // empty: no file
        bool taken;
        bool shows;
    } cases[] = {
        {"whole", whole, true, true},
        {"whole, the name in other letters", replaced("name=\"Product\"", "name=\"PRODUCT\""), true, true},
        {"none", "", false, false},
        {"cut short", whole.substr(0, whole.size() / 2), false, true},
        {"garbled", replaced("<installrecord", "<installrecord <"), false, true},
        {"another product's", replaced("name=\"Product\"", "name=\"Other\""), false, false},
        {"of another folder", replaced("mainpath=\"" + T("main"), "mainpath=\"" + T("elsewhere")), false, true},
        {"a component outside", replaced("currentpath=\"" + T("main/Files"), "currentpath=\"/etc"), false, true},
        {"not a state", "notes of the person's", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(backup.c_str());
        if (!c.text.empty()) ytest::WriteFile(backup, c.text);
        YXmlItem loaded;
        EXPECT_EQ(c.taken, YLoadLastWholeState(loaded, Text(state), Text("Product")));
        if (c.taken) {
            EXPECT_EQ(T("main"), Utf8(loaded.GetRequiredAttribute(YString("mainpath"))));
        }
        EXPECT_EQ(c.shows, YShowsStateOf(Text(backup), Text("product")));
        std::vector<YInstallRecordItem> known;
        YKnowStateFiles(known, Text(state), Text("Product"));
        ASSERT_EQ(c.shows ? 2u : 1u, known.size());
        EXPECT_EQ(state, Utf8(known[0].path));
        if (c.shows) {
            EXPECT_EQ(backup, Utf8(known[1].path));
        }
    }
    // A link to the product's whole state, and a folder, show none.
    std::remove(backup.c_str());
    ASSERT_EQ(0, symlink(state.c_str(), backup.c_str()));
    EXPECT_FALSE(YShowsStateOf(Text(backup), Text("Product")));
    std::remove(backup.c_str());
    YFile::CreatePath(Text(backup));
    EXPECT_FALSE(YShowsStateOf(Text(backup), Text("Product")));
}

// A state that is the person's link to root's damaged state in a folder
// only root may enter, naming another product: nothing of root's file is
// read, so it cannot tell the product apart, and the folder counts as free
// for the wizard to repair over.
TEST(YInstallStateTest, AStatesFirstBytesAreNotReadThroughAPersonsLink) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    ASSERT_EQ(0, mkdir(T("closed").c_str(), 0700));
    ytest::WriteFile(T("closed/setup.state"), "<setup name=\"Other\"");
    ASSERT_EQ(0, chmod(T("closed/setup.state").c_str(), 0600));
    ASSERT_EQ(0, mkdir(T("main").c_str(), 0755));
    ASSERT_EQ(0, chown(T("main").c_str(), kPerson, kPerson));
    const std::string target = T("closed/setup.state"), link = T("main/setup.state");
    ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
        return symlink(target.c_str(), link.c_str()) == 0 ? std::string() : std::string("no link");
    }));
    YXmlItem definition;
    Parse(definition, "<setup name=\"Product\"/>");
    EXPECT_EQ("(none)", MessageOf([&] { YCheckMainFolderFree(definition, Text(T("main"))); }));
    EXPECT_EQ("<setup name=\"Other\"", Read("closed/setup.state"));
}

}  // namespace
