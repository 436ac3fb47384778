/*
 * Checks how a page's cursor walks its child elements: each call starts the programs it passes and
 * stops at the next info element, or at the end. Page ties a parsed definition to the cursor, the
 * path macros and a scripted feedback, and the tests drive it through Next. The programs are
 * scripts that append their names to one log, so its lines show which ran and in what order.
 */
#include "setup/engine/YRunPrograms.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/YProcess.h"
#include "setup/engine/YSetupPathMacros.h"
#include "tests/setup/engine/YEngineFixture.h"
#include "tests/setup/engine/YSetupTestFeedback.h"

using namespace enginetest;

namespace {

// A program that appends its name to the run log in the temporary folder.
void WriteProgram(const std::string& name) {
    ytest::WriteFile(T("bin/" + name), "#!/bin/sh\necho " + name + " >> '" + T("runs.log") + "'\n");
    // The script needs the execute bit to start; plain.txt below is not given it, and its start
    // fails.
    chmod(T("bin/" + name).c_str(), 0755);
}

struct Page {
    YXmlItem element;
    YInfoPageCursor cursor;
    YSetupPathMacros macros;
    ytest::ScriptedFeedback feedback;

    explicit Page(const std::string& xml) {
        Parse(element, xml);
        // The cursor points into this object, so a copied Page would still walk the original's
        // element.
        cursor.element = &element;
        macros.AddPathMacro(YString("bin"), Text(T("bin")));
    }
    // The "id" of the next "info", or "(none)".
    std::string Next() {
        YXmlItem* info = cursor.RunPrograms(macros, feedback);
        return info == nullptr ? "(none)" : Utf8(info->GetAttribute(YString("id"), YString()));
    }
    // The log first appears when a program runs, so a missing one reads as no runs.
    static std::string Runs() { return Exists("runs.log") ? Read("runs.log") : ""; }
};

TEST(YRunProgramsTest, RunsTheProgramsBetweenTheTextsInOrder) {
    WriteProgram("first");
    WriteProgram("second");
    WriteProgram("never");
    ytest::WriteFile(T("bin/plain.txt"), "not a program");
    // The last execute writes {BIN} where Page registers "bin", so its run shows that macro names
    // match in either case.
    Page page(R"(<page>
      <info id="welcome"/>
      <execute destination="{bin}/first" wait="1"/>
      <note/>
      <execute destination="{bin}/missing" wait="1"/>
      <execute destination="{bin}/never" wait="1" enabled="0"/>
      <execute destination="{bin}/plain.txt" wait="1"/>
      <execute destination="{BIN}/second" wait="1"/>
      <info id="thanks"/>
    </page>)");

    EXPECT_EQ("welcome", page.Next());
    EXPECT_EQ("", Page::Runs());
    EXPECT_EQ("thanks", page.Next());
    // A missing program is passed over silently and a disabled one never
    // runs; one that cannot start is reported over the page and the
    // sequence goes on.
    EXPECT_EQ("first\nsecond\n", Page::Runs());
    ASSERT_EQ(1u, page.feedback.calls.size());
    EXPECT_EQ("error|2|Could not execute file \"" + T("bin/plain.txt") + "\".", page.feedback.calls[0]);
    // At the end the cursor stays and nothing runs again.
    EXPECT_EQ("(none)", page.Next());
    EXPECT_EQ("(none)", page.Next());
    EXPECT_EQ("first\nsecond\n", Page::Runs());
    EXPECT_EQ(page.element.ChildCount(), page.cursor.next);
}

TEST(YRunProgramsTest, LeavingThePageRunsTheRestAndAMissingDestinationThrows) {
    WriteProgram("last");
    Page page(R"(<page><info id="a"/><execute destination="{bin}/last" wait="1"/></page>)");
    EXPECT_EQ("a", page.Next());
    EXPECT_EQ("(none)", page.Next());
    EXPECT_EQ("last\n", Page::Runs());

    // The execute comes before the info, so the call throws instead of returning "b".
    Page broken(R"(<page><execute wait="1"/><info id="b"/></page>)");
    EXPECT_EQ("Could not find required attribute (destination).", MessageOf([&] { broken.Next(); }));
}

}  // namespace

TEST(YRunProgramsTest, AnAddressGoesToTheDesktopsOpener) {
    std::vector<std::string> opened;
    YPlatform::SetURLRecorder([&](const std::string& url) { opened.push_back(url); });
    Page page(R"(<onstart><execute destination="http://127.0.0.1:1/site" wait="1"/><info id="a"/></onstart>)");
    EXPECT_EQ("a", page.Next());
    // The recorder holds a reference to the local list, so it must be cleared before the test
    // returns.
    YPlatform::SetURLRecorder(nullptr);
    EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1:1/site"}), opened);
    EXPECT_TRUE(page.feedback.Calls("error").empty());
}
