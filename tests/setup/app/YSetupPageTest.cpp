/*
 * Calls a setup window's Next, Back and Exit handlers directly and checks which page becomes
 * current, which hooks ran in which order, and with what result the wizard ends. The stub pages
 * and the fixture share one log: a test sets the stubs' public fields, activates a starting page,
 * calls a handler and compares the log. The fixture leaves no page current, so a test of the page
 * flow has to activate one first. The last test stands apart and checks only how a page header
 * takes its text.
 */
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/widgets/YStatic.h"
#include "tests/setup/app/YWizardFixture.h"

// The page protocol over a chain of stub pages inside a real setup window.

using namespace wizardtest;

namespace {

// A page whose hooks answer as told and write what was asked into a log.
class StubPage : public YSetupPage {
public:
    // The log is kept by reference, so all stubs write into the fixture's vector in call order,
    // and clearing it there clears it for each of them.
    StubPage(YSetupWindow* window, const char* name, std::vector<std::string>& log)
        : YSetupPage(window, YString(name)), name_(name), log_(log) {}

    // The question is noted before the throw, so a page that fails while being entered still
    // leaves its line in the log.
    bool IsSkipped(bool backwards) override {
        Note(backwards ? "skip? back" : "skip? fwd");
        if (throwOn == "skip") throw YException(YString(), YString("entering failed"), 0);
        return skipped;
    }
    bool CanGoNext() override { return canGoNext; }
    bool CanGoBack() override { return canGoBack; }
    bool CanExit() override { return canExit; }
    bool OnNext() override {
        Note("next");
        if (throwOn == "next") throw YException(YString(), YString("commit failed"), 0);
        return onNext;
    }
    bool OnBack() override {
        Note("back");
        return onBack;
    }
    void OnExit() override { Note("exit"); }

    bool skipped = false;
    bool canGoNext = true;
    bool canGoBack = true;
    bool canExit = true;
    bool onNext = true;
    bool onBack = true;
    // Names the hook that throws, "skip" for IsSkipped or "next" for OnNext; with any other text
    // neither throws.
    std::string throwOn;

private:
    void Note(const std::string& what) { log_.push_back(name_ + " " + what); }
    std::string name_;
    std::vector<std::string>& log_;
};

// Two orders live side by side: the page list holds a, b, c, abort, error, while the links join
// only a, b and c. A page can thus end the chain without being the last entry of the list.
class ProtocolTest : public WizardTest {
protected:
    // A window whose own chain is replaced by a, b, c (c final), with the
    // abort and error pages after them in the page list.
    void SetUp() override {
        WizardTest::SetUp();
        Build(R"(<setup name="P"><onstart><info title="welcome"/></onstart></setup>)");
        // Hidden before Clear, since afterwards the list no longer leads to these pages.
        for (int32 i = 0; i < window->pages.count; ++i) window->pages.items[i]->SetVisible(false);
        window->pages.Clear();
        a = Add("a");
        b = Add("b");
        c = Add("c");
        c->finalFlag = 1;
        // Runs while the list holds only a, b and c: for i = 0 the previous page is null and the
        // next is b, for i = 2 the previous is b and the next null. Adding abort or error earlier
        // would link them behind c.
        for (int32 i = 0; i < window->pages.count; ++i) {
            window->pages.items[i]->previousPage = i > 0 ? window->pages.items[i - 1] : nullptr;
            window->pages.items[i]->nextPage = i + 1 < window->pages.count ? window->pages.items[i + 1] : nullptr;
        }
        abort = Add("abort");
        abort->finalFlag = 1;
        error = Add("error");
        error->finalFlag = 1;
        window->abortPage = abort;
        window->errorPage = error;
        window->currentPage = nullptr;
        log.clear();
    }
    StubPage* Add(const char* name) {
        StubPage* page = new StubPage(window, name, log);
        window->pages.Add(page);
        return page;
    }
    // The wizard's result once it ended; 0 while it goes on.
    int32 Ended() { return window->EndResult(); }

    std::vector<std::string> log;
    StubPage* a = nullptr;
    StubPage* b = nullptr;
    StubPage* c = nullptr;
    StubPage* abort = nullptr;
    StubPage* error = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(ProtocolTest, APassedOverPageIsCommittedInBothDirections) {
    b->skipped = true;
    a->Activate(false);
    window->OnNext(nullptr);
    EXPECT_EQ("c", Current());
    EXPECT_EQ((Log{"a skip? fwd", "a next", "b skip? fwd", "b next", "c skip? fwd"}), log);
    EXPECT_FALSE(Visible(a));
    EXPECT_FALSE(Visible(b));
    EXPECT_TRUE(Visible(c));

    log.clear();
    // c was entered as a final page, which shows no Back button; without the flag it is an
    // ordinary page to step back from.
    c->finalFlag = 0;
    window->OnPrev(nullptr);
    EXPECT_EQ("a", Current());
    EXPECT_EQ((Log{"c back", "b skip? back", "b next", "a skip? back"}), log);
}

// The result tells the ways out apart: 1 when the chain or the abort page has nothing more to
// show, 2 for Exit on a final page or a failing error page.
TEST_F(ProtocolTest, NextOnAPageWithoutSuccessorEndsWithOneAndPassingOverTheLastPageToo) {
    c->finalFlag = 0;
    c->nextPage = nullptr;
    c->Activate(false);
    window->OnNext(nullptr);
    // c is not the last entry of the page list: Next works and ends the run.
    EXPECT_EQ(1, Ended());
}

// Unlike b in the first test, which has a successor and is committed when passed over, c gets no
// "next" line here.
TEST_F(ProtocolTest, PassingOverThePageWithoutSuccessorEndsWithOneWithoutCommittingIt) {
    c->skipped = true;
    b->Activate(false);
    window->OnNext(nullptr);
    EXPECT_EQ(1, Ended());
    EXPECT_EQ((Log{"b skip? fwd", "b next", "c skip? fwd"}), log);
}

TEST_F(ProtocolTest, ExitOnAFinalPageRunsOnExitAndEndsWithTwoWithoutAQuestion) {
    c->Activate(false);
    EXPECT_FALSE(Visible(window->prevButton));
    EXPECT_FALSE(Visible(window->nextButton));
    EXPECT_TRUE(Visible(window->exitButton));
    window->OnExit(nullptr);
    EXPECT_EQ(2, Ended());
    EXPECT_EQ((Log{"c skip? fwd", "c exit"}), log);
    EXPECT_TRUE(feedback.Calls("ask").empty());
}

TEST_F(ProtocolTest, ExitConfirmedRunsOnExitThenEntersTheAbortPage) {
    a->Activate(false);
    log.clear();
    feedback.answers = {true};
    window->OnExit(nullptr);
    EXPECT_EQ((Log{"a exit", "abort skip? fwd"}), log);
    EXPECT_EQ("abort", Current());
    EXPECT_EQ(0, Ended());
    EXPECT_EQ((std::vector<std::string>{"ask|2|0|Are you sure you want to exit the installation."}),
              feedback.Calls("ask"));
}

TEST_F(ProtocolTest, ExitDeclinedChangesNothingAndTheQuestionComesFromTheDefinition) {
    // The attribute is present but empty and still replaces the default question, so nothing
    // follows the last bar in the recorded call.
    Root().SetAttribute(YString("exitconfirm"), YString());
    a->Activate(false);
    log.clear();
    feedback.answers = {false};
    window->OnExit(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ("a", Current());
    EXPECT_EQ((std::vector<std::string>{"ask|2|0|"}), feedback.Calls("ask"));
}

TEST_F(ProtocolTest, AnAbortPageWithNothingToShowEndsTheWizardWithOne) {
    abort->skipped = true;
    a->Activate(false);
    window->OnExit(nullptr);
    EXPECT_EQ(1, Ended());
}

TEST_F(ProtocolTest, AFailureWhileEnteringShowsTheErrorPageAndTheBox) {
    b->throwOn = "skip";
    a->Activate(false);
    window->OnNext(nullptr);
    EXPECT_EQ("error", Current());
    EXPECT_FALSE(Visible(b));
    EXPECT_TRUE(Visible(error));
    EXPECT_EQ((std::vector<std::string>{"error|2|entering failed"}), feedback.Calls("error"));
    EXPECT_EQ(0, Ended());
}

// The exception comes from the page being left, before b is asked anything; a is hidden all the
// same.
TEST_F(ProtocolTest, AFailingCommitOfTheNextButtonLeadsToTheErrorPage) {
    a->throwOn = "next";
    a->Activate(false);
    window->OnNext(nullptr);
    EXPECT_EQ("error", Current());
    EXPECT_FALSE(Visible(a));
    EXPECT_EQ((std::vector<std::string>{"error|2|commit failed"}), feedback.Calls("error"));
}

TEST_F(ProtocolTest, AFailingErrorPageEndsTheWizardWithTwoInsteadOfEnteringItAgain) {
    b->throwOn = "skip";
    error->throwOn = "skip";
    a->Activate(false);
    window->OnNext(nullptr);
    EXPECT_EQ(2, Ended());
    // Skips the first entry, "a skip? fwd", which comes from activating a.
    EXPECT_EQ((Log{"a next", "b skip? fwd", "error skip? fwd"}), Log(log.begin() + 1, log.end()));
    // One box for b's failure and one for the error page's own.
    EXPECT_EQ(2u, feedback.Calls("error").size());
}

TEST_F(ProtocolTest, TheButtonsFollowThePageAndItsPlaceInTheList) {
    // The page itself allows going back, so only its place at the head of the list can disable the
    // button.
    a->canGoBack = true;
    a->Activate(false);
    EXPECT_FALSE(Enabled(window->prevButton));  // the first entry
    EXPECT_TRUE(Enabled(window->nextButton));
    b->canGoNext = false;
    b->canExit = false;
    window->OnNext(nullptr);
    EXPECT_TRUE(Enabled(window->prevButton));
    EXPECT_FALSE(Enabled(window->nextButton));
    EXPECT_FALSE(Visible(window->exitButton));
    // The error page is the last entry: Next stays disabled there.
    error->finalFlag = 0;
    error->Activate(false);
    EXPECT_FALSE(Enabled(window->nextButton));
    log.clear();
    // Calls the handler in spite of the disabled button: it must do nothing by itself, not even
    // ask the page.
    window->OnNext(nullptr);
    EXPECT_TRUE(log.empty());
}

// The first two calls of OnNext are refused by a, the third succeeds once a agrees and reaches b,
// and b then refuses OnPrev.
TEST_F(ProtocolTest, APageThatRefusesToBeLeftStays) {
    a->Activate(false);
    a->onNext = false;
    window->OnNext(nullptr);
    EXPECT_EQ("a", Current());
    window->OnNext(nullptr);
    b->onBack = false;
    a->onNext = true;
    window->OnNext(nullptr);
    EXPECT_EQ("b", Current());
    window->OnPrev(nullptr);
    EXPECT_EQ("b", Current());
}

TEST_F(ProtocolTest, SetHeaderWrapsTheTextInTheHeadingMarkupAndClearsOnEmpty) {
    YStaticHeader* header = new YStaticHeader(a, YString("h"), nullptr);
    YSetupPage::SetHeader(header, YString("Hello <b>you</b>"));
    ASSERT_NE(nullptr, header->content->data.document);
    // The header holds a document from the call before, so the null afterwards shows that empty
    // text removes it.
    YSetupPage::SetHeader(header, YString());
    EXPECT_EQ(nullptr, header->content->data.document);
    EXPECT_EQ("", Utf8(header->content->data.text));
}
