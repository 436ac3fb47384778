/*
 * Sends notes from two dialog windows to a note server that belongs to the test and compares what
 * arrived. A test fills the edit fields directly, calls Submit with the address from Url, and
 * reads the newest note back through Posted as an ordered list of name and value pairs. A refusal,
 * by the window or by the server, comes back as a YException whose message is compared. Two
 * further tests submit nothing and inspect the layouts and controls the constructors built.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gui/dialogs/YNoteWindow.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "io/YMemoryStream.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/support/YNoteServer.h"

using namespace ydialogtest;
using Fields = std::vector<std::pair<std::string, std::string>>;

namespace {

// MD5 of "k" + "s" + "e": the hash key, the subject and the e-mail.
const char* const kHash = "4B8B79F529F7808A4149E6874C19CE32";

class NoteWindowTest : public DialogTest {
protected:
    YString Url() { return YString::FromText(server.Url("/submitnoteprog.php").c_str()); }
    // Takes the newest note, so a test that submits in a loop sees its latest round. With no note
    // it gives an empty list, which fails the comparison instead of calling back() on an empty
    // vector.
    Fields Posted() {
        std::vector<ytest::NoteServer::Note> notes = server.Notes();
        return notes.empty() ? Fields() : notes.back().fields;
    }
    static void Fill(YEdit* edit, const char* text) { edit->SetText(YString(text)); }

    // googletest builds a new fixture object for each test, so no two tests share this server
    // object.
    ytest::NoteServer server;
};

}  // namespace

TEST_F(NoteWindowTest, ANoteIsPostedWithItsFieldsInOrder) {
    // The second string is the caption; left empty, the window uses its default, compared on the
    // next line.
    YNoteWindow window(nullptr, YString("note"), YString(), nullptr);
    EXPECT_EQ("Enter your note", ykit::Ascii(window.GetCaptionText()));
    Fill(window.email, "e");
    Fill(window.note, "  ");  // only blanks still counts as a note
    window.Submit(Url(), YString("s"), YString("k"));
    EXPECT_EQ((Fields{{"email", "e"}, {"text", "  "}, {"subject", "s"}, {"hash", kHash}}), Posted());
}

TEST_F(NoteWindowTest, AnEmptyNoteIsRefusedAndNothingIsSent) {
    YNoteWindow window(nullptr, YString("note"), YString("Feedback"), nullptr);
    Fill(window.email, "e");
    try {
        window.Submit(Url(), YString("s"), YString("k"));
        FAIL() << "an empty note was sent";
    } catch (const YException& e) {
        EXPECT_EQ("You did not specify any note.", ykit::Ascii(e.Message()));
    }
    // The exception alone would not show this: the note must be refused before the request goes
    // out, not after.
    EXPECT_TRUE(server.Notes().empty());
}

TEST_F(NoteWindowTest, TheServersRefusalReachesTheCaller) {
    server.SetAnswer(ytest::NoteServer::kText);
    server.SetAnswerText("Too many notes.");
    YNoteWindow window(nullptr, YString("note"), YString(), nullptr);
    // The e-mail stays empty, yet the message caught below is the server's, so a missing e-mail
    // does not stop a note from being sent.
    Fill(window.note, "hello");
    try {
        window.Submit(Url(), YString("s"), YString("k"));
        FAIL() << "the refusal was taken for success";
    } catch (const YException& e) {
        EXPECT_EQ("Too many notes.", ykit::Ascii(e.Message()));
    }
}

TEST_F(NoteWindowTest, TheNoteFormStartsWithItsInformationWhenGiven) {
    YNoteWindow plain(nullptr, YString("plain"), YString(), nullptr);
    EXPECT_EQ(nullptr, plain.info);
    EXPECT_NE(nullptr, dynamic_cast<YLayoutGrid*>(plain.layouts.items[0])) << "the e-mail row comes first";
    EXPECT_EQ(plain.note, plain.clientControl);
    EXPECT_EQ(300, plain.note->minclientsizey);
    EXPECT_FALSE(plain.note->HasFlag(YControl::Flag::EnableSaveState));
    EXPECT_TRUE(plain.buttons.ok->HasFlag(YControl::Flag::DefaultButton));
    EXPECT_EQ(YModalValue::Cancel, plain.buttons.cancel->modalValue);

    YSharedContent* about = TextContent("Tell us.");
    YNoteWindow informed(nullptr, YString("informed"), YString(), about);
    // The test gives up its reference once the window exists, so the window must hold one of its
    // own to go on showing the content.
    YSharedContent::Release(about);
    ASSERT_NE(nullptr, informed.info);
    // The information takes index 0 and moves the e-mail grid from index 0 to index 1.
    EXPECT_EQ(informed.info, informed.layouts.items[0]->controls.items[0]);
    EXPECT_FLOAT_EQ(2.0f, informed.info->aspectFactor);
    EXPECT_NE(nullptr, dynamic_cast<YLayoutGrid*>(informed.layouts.items[1]));
}

TEST_F(NoteWindowTest, APresetIsPostedWithItsFilledFieldsAndTheSettingsInHex) {
    // An empty field leaves out its whole line, label included: the first case has just the
    // heading and the e-mail, the second all four lines in the form's order.
    struct Case {
        const char *name, *website, *notes;
        const char* text;
    } cases[] = {
        {"", "", "", "TESTING PRESET\nE-mail: e\n"},
        {"Ada", "example.org", "Warm", "TESTING PRESET\nName: Ada\nE-mail: e\nWWW: example.org\nNotes: Warm\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YNoteWindowWithAttachement window(YString("preset"), YString());
        EXPECT_EQ("Submit preset", ykit::Ascii(window.GetCaptionText()));
        Fill(window.name, c.name);
        Fill(window.email, "e");
        Fill(window.website, c.website);
        Fill(window.notes, c.notes);
        YMemoryStream settings;
        // Each byte becomes two upper-case digits with its leading zero: 01, AB, and 3C for "<".
        // The "<" also ends the \xAB escape; a hex digit there would be read as part of it.
        settings.Write("\x01\xAB<", 3);  // read from its start, wherever it stands
        window.Submit(settings, Url(), YString("s"), YString("k"), YString("warm.xml"));
        // The hash equals the plain note's, because key, subject and e-mail are the same and
        // neither the text nor the attachment enters it.
        EXPECT_EQ((Fields{{"email", "e"},
                          {"text", c.text},
                          {"subject", "s"},
                          {"hash", kHash},
                          {"attachementname", "warm.xml"},
                          {"attachementhex", "01AB3C"}}),
                  Posted());
    }
}

TEST_F(NoteWindowTest, ThePresetFormExplainsItselfAboveFourLabelledFields) {
    YNoteWindowWithAttachement window(YString("preset"), YString("Share"));
    EXPECT_EQ("Share", ykit::Ascii(window.GetCaptionText()));
    const YContentData& info = window.info->content->data;
    EXPECT_EQ(YStdBitmap::Notice, info.imageValue.index);
    EXPECT_EQ(YTextFlags::Justify, info.textFlags & YTextFlags::Justify);
    // Position 0 means the text begins with this sentence; what follows it is left open.
    EXPECT_EQ(0, ykit::Ascii(info.text).find("If you click Ok, current settings will be sent"));
    // Fatal on a mismatch, since the lines below index items 0 to 3 directly.
    ASSERT_EQ(4, window.layouts.count);
    EXPECT_EQ(window.info, window.layouts.items[0]->controls.items[0]);
    EXPECT_NE(nullptr, dynamic_cast<YLayoutBottom*>(window.layouts.items[1]));
    auto* border = dynamic_cast<YLayoutOccupyBorder*>(window.layouts.items[2]);
    ASSERT_NE(nullptr, border);
    EXPECT_EQ(8, border->topMargin);
    EXPECT_EQ(0, border->leftMargin);
    EXPECT_NE(nullptr, dynamic_cast<YLayoutGrid*>(window.layouts.items[3]));
    const struct {
        YEdit* field;
        const char *id, *label, *hint;
    } rows[] = {{window.name, "name", "Name", "Not required"},
                {window.email, "email", "E-mail", ""},
                {window.website, "www", "Website", "Not required"},
                {window.notes, "note", "Notes", "Not required"}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.id, ykit::Ascii(row.field->id));
        EXPECT_EQ(row.hint, ykit::Ascii(row.field->HintText));
        // A label is found by its field's id plus "Label", so the website's is "wwwLabel".
        // Renaming an id without its label makes this lookup fail.
        auto* label = dynamic_cast<YStatic*>(window.FindControl(row.field->id + YString("Label")));
        ASSERT_NE(nullptr, label) << row.id;
        EXPECT_EQ(row.label, Text(label->content));
    }
}
