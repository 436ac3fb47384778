/*
 * Builds the installation wizard's window out of the setup definition and steers it from the first
 * page to its result. The constructor offers to remove older products, creates the pages that the
 * definition has elements for, links them into a chain and activates the first. After that the
 * buttons act on currentPage, and the pages call back into EndWizard or HandleFailure. result_,
 * failed and installed hold the outcome, which ShowModal and ExitStatus report to the caller.
 */
#include "setup/app/YSetupWindow.h"

#include "app/YLargeResourceLibrary.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/markup/YContentData.h"
#include "setup/app/YSetupWindowParts.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YColorBox.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YLayoutSwitch.h"
#include "gui/window/YPanel.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "platform/YProcess.h"
#include "platform/YSystemFolders.h"
#include "setup/app/YComponentSetupPage.h"
#include "setup/app/YConfigurationSetupPage.h"
#include "setup/app/YDirectorySetupPage.h"
#include "setup/app/YInfoSetupPage.h"
#include "setup/app/YLicenceSetupPage.h"
#include "setup/app/YProcessingSetupPage.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupPage.h"
#include "setup/engine/YSetupFeedback.h"

namespace {

// A content showing a plain text; the caller releases its count.
YSharedContent* TextContent(const YString& text) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(text);
    return content;
}

// CompareNames gives 0 for equal names, so this is true on a match.
bool Named(const YXmlItem& item, const char* name) { return YXmlItem::CompareNames(item.Name(), YString(name)) == 0; }

// The installed products of the family live below this folder of the root.
YString FamilyFolder() { return YFileSupport::FromSystem(YPlatform::ResolveSystemPath("/Applications/Sorvanta/")); }

}  // namespace

YSetupWindow::YSetupWindow(YLargeResourceLibrary& definition_, YSetupFeedback& feedback_, const YString& modulePath_,
                           int32 administratorFlag_)
    : YControl(nullptr, YString("YSetupWindow")), feedback(feedback_) {
    // Root reads the definition through request_, so this has to be set before anything below asks
    // for an element or attribute.
    request_.definition = &definition_;
    request_.modulePath = modulePath_;
    try {
        // The older products' uninstallers are named with the folder macros.
        CreatePathMacros();
        // This runs before the window exists, which is why its question is asked without a parent.
        UninstallOlderProducts();
        request_.administratorFlag = administratorFlag_;
        productName = Root().GetRequiredAttribute(YString("name"));

        const YString title = productName + YTranslate(YString(" installer"));
        CreateWindow(nullptr, title, 1, {0, 0}, {1, 1}, 0);
        SetCaptionType(0);
        SetCaptionFlags(0);
        SetFlag(Flag::AutoSaveState, false);
        SetFlag(Flag::MoveFromDragAreaOnly, false);
        SetFlag(Flag::WindowBorder, true);

        // Header: the picture, or the title in large letters.
        YPanelGradient* gradient = new YPanelGradient(this, YString("gradient"));
        gradient->startColor = YColor{64, 64, 64, 255};
        gradient->endColor = YColor{0, 0, 0, 255};
        (new YLayoutTop(this))->AddControl(gradient);
        YSharedContent* headerContent = nullptr;
        YSharedContent::Create(headerContent);
        // Without the element ReadImage gives false and the title takes the picture's place. An
        // image that is there but cannot be read throws instead, and the window is not built.
        if (ReadImage("topimage", topImage))
            headerContent->data.SetBitmap(&topImage);
        else
            headerContent->data.SetText(title);
        YSetupHeaderInk(headerContent->data);
        YStatic* image = new YStatic(gradient, YString("image"), headerContent, true);
        YSharedContent::Release(headerContent);
        image->SetFont(YStdFont::Large3);
        image->layoutborderx = 8;
        image->layoutbordery = 8;
        gradient->SetClientControl(image);

        // Only the strip is made here; its buttons follow once the pages exist.
        YLayoutBottom* buttonStrip = new YLayoutBottom(this);

        if (ReadImage("leftimage", leftImage)) {
            YSharedContent* leftContent = nullptr;
            YSharedContent::Create(leftContent);
            leftContent->data.SetBitmap(&leftImage);
            leftContent->data.SetBorders(0, 0);
            YStatic* left = new YStatic(this, YString("leftimage"), leftContent, false);
            YSharedContent::Release(leftContent);
            (new YLayoutLeft(this))->AddControl(left);
        }

        new YLayoutOccupyBorder(this, 8, 8, 8, 0);
        pageArea = new YLayoutSwitch(this);

        YXmlItem& root = Root();
        // The order of these additions is the order in which the person meets the pages. A
        // definition with only a licence and files gives licence, components, processing and
        // onsuccess, at indices 0 to 3; the last two are added whatever the definition holds.
        if (YXmlItem* onstart = root.FindSubItem(YString("onstart")))
            pages.Add(new YInfoSetupPage(this, YString("onstart"), onstart, false));
        if (YXmlItem* licence = root.FindSubItem(YString("licence")))
            pages.Add(new YLicenceSetupPage(this, YString("licence"), *licence));
        if (root.HasSubItem(YString("configuration")))
            pages.Add(new YConfigurationSetupPage(this, YString("configuration")));
        if (root.HasSubItem(YString("files"))) pages.Add(new YComponentSetupPage(this, YString("components")));
        if (root.HasSubItem(YString("directory"))) pages.Add(new YDirectorySetupPage(this, YString("directories")));
        pages.Add(new YProcessingSetupPage(this, YString("processing")));
        // The element may be null here, as for the abort and error pages below, so YInfoSetupPage
        // has to cope with a missing one. The last argument is true only when the definition has
        // an updateaddress.
        pages.Add(new YInfoSetupPage(this, YString("onsuccess"), root.FindSubItem(YString("onsuccess")),
                                     root.HasAttribute(YString("updateaddress"))));

        // This must come before the abort and error pages join the list, while the last entry is
        // still the success page.
        pages.items[pages.count - 1]->finalFlag = 1;
        // Links each page to its neighbours. With four pages, page 0 has no previous page and page
        // 3 no next one, and it is the null nextPage that lets GoNext end the wizard with 1.
        for (int32 i = 0; i < pages.count; ++i) {
            YSetupPage* page = pages.items[i];
            page->previousPage = i > 0 ? pages.items[i - 1] : nullptr;
            page->nextPage = i + 1 < pages.count ? pages.items[i + 1] : nullptr;
            page->minclientsizex = 400;
            page->minclientsizey = 0;
            pageArea->AddControl(page);
        }
        pageArea->ShowControls(pages.items[0], true);
        minclientsizex = 750;
        minclientsizey = 400;

        // These two join the list and the page area only after the linking, so no chain page leads
        // to them. They are reached through Exit and HandleFailure alone, and their finalFlag
        // makes Exit there close the wizard without asking.
        abortPage = new YInfoSetupPage(this, YString("onabort"), root.FindSubItem(YString("onabort")), false);
        errorPage = new YInfoSetupPage(this, YString("onerror"), root.FindSubItem(YString("onerror")), false);
        for (YSetupPage* closing : {abortPage, errorPage}) {
            closing->finalFlag = 1;
            pages.Add(closing);
            pageArea->AddControl(closing);
        }

        // The buttons must be in place before the first page is activated at the end, since
        // UpdateButtons reaches them through the window.
        YColorBox* row = new YColorBox(this, YString("Buttons"));
        row->colorIndex = YStdColor::Dark;
        row->layoutratioy = 0;
        buttonStrip->AddControl(row);
        YLayoutHorizontal* buttons = new YLayoutHorizontal(row);
        buttons->SetDefaultLayoutBorder(4, 4);
        prevButton = AddButton(row, "Prev", "< Previous", &YSetupWindow::OnPrev);
        buttons->AddControl(prevButton);
        nextButton = AddButton(row, "Next", "Next >", &YSetupWindow::OnNext);
        buttons->AddControl(nextButton);
        nextButton->SetFocus();
        exitButton = AddButton(row, "Exit", "Exit", &YSetupWindow::OnExit);
        buttons->AddControl(exitButton);

        SetFlag(Flag::CloseOnEscape, false);
        componentPageFlag = 1;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the children made
        // so far are deleted here, while the members they may use still exist.
        DeleteChildren(0);
        throw;
    }
    // The pages' own failures are handled by the protocol.
    pages.items[0]->Activate(false);
}

YSetupWindow::~YSetupWindow() {
    // The pages go first: the processing page stops the install worker,
    // which reads this window's members, before they are released.
    DeleteChildren(0);
}

// The library object serves as the definition's root element as well as the source of its
// resources.
YXmlItem& YSetupWindow::Root() const { return *request_.definition; }

YButton* YSetupWindow::AddButton(YControl* row, const char* id, const char* text,
                                 void (YSetupWindow::*handler)(YOnClickParams*)) {
    YSharedContent* content = TextContent(YString(text));
    YButton* button = new YButton(row, YString(id), content);
    YSharedContent::Release(content);
    button->SetFont(YStdFont::Large1);
    button->OnClick.AddHandler(this, handler);
    return button;
}

// False means that the definition has no such element, and image is then untouched. The opened
// stream goes back to the library on both ways out, after a good read and before a read error is
// passed on.
bool YSetupWindow::ReadImage(const char* name, YBitmap& image) {
    YXmlItem* item = Root().FindSubItem(YString(name));
    if (item == nullptr) return false;
    YLargeResourceLibraryStream* stream = request_.definition->OpenResource(*item, false);
    try {
        YReadTGA(image, *stream);
    } catch (...) {
        request_.definition->ReleaseResource(item, stream);
        throw;
    }
    request_.definition->ReleaseResource(item, stream);
    return true;
}

// Collects the older products that are really present, asks once for all of them and starts their
// uninstallers one after another. names and uninstallers are parallel lists: an entry is added to
// both or to neither, at the end of the checks.
void YSetupWindow::UninstallOlderProducts() {
    YList<YString> names;
    YList<YString> uninstallers;
    YXmlItem& root = Root();
    const YString family = FamilyFolder();
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& element = *root.Child(i);
        if (!Named(element, "uninstall")) continue;
        // A failure while one element is examined, such as a path that cannot be expanded, passes
        // over that element only; the others are still looked at.
        try {
            const YString name = element.Text();
            if (element.HasAttribute(YString("Execute"))) {
                // The cached attribute is the one that HasAttribute has just found, so no other
                // lookup on this element may come between the two calls.
                YString program = ExpandPathMacros(element.GetCachedAttribute());
                if (YFile::Exists(program)) {
                    // A bundle is started through its program, so that it
                    // takes the argument and is waited for.
                    std::string executable;
                    if (YFile::IsDirectory(program) &&
                        YPlatform::BundleExecutable(YFileSupport::ToSystem(program), &executable) == 0)
                        program = YFileSupport::FromSystem(executable);
                    names.Add(name);
                    uninstallers.Add(program);
                }
                // An element with Execute is settled here whether or not its program exists; the
                // family folder is not searched for it.
                continue;
            }
            // Without Execute the uninstaller is looked for in the product's own folder, and both
            // the program and its state file must be there for the product to count as installed.
            YString program = family + name + YString("/setup.app/Contents/MacOS/setup.bin");
            YString state = family + name + YString("/setup.state");
            if (!(YFile::Exists(program) && YFile::Exists(state))) {
                // The second try drops the family word and its space from the paths, so a product
                // whose name is that word and "Viewer" is also found in a folder called just
                // "Viewer". The family folder itself is unaffected, as a slash and not a space
                // follows the word there.
                program.ReplaceAll(YString("Sorvanta "), YString());
                state.ReplaceAll(YString("Sorvanta "), YString());
                if (!(YFile::Exists(program) && YFile::Exists(state))) continue;
            }
            names.Add(name);
            uninstallers.Add(program);
        } catch (const YException&) {
        }
    }
    if (names.count == 0) return;
    YString question = YTranslate(YString("Setup needs to uninstall following software from your computer.")) +
                       YString("\n\n");
    // The line break goes before every name but the first, so three names take two breaks and the
    // list ends without an empty line.
    for (int32 i = 0; i < names.count; ++i) {
        if (i > 0) question += YString("\n");
        question += names.items[i];
    }
    question += YString("\n\n") + YTranslate(YString("Do you want to proceed?"));
    // A No skips all the uninstallers, but construction goes on and the wizard still opens.
    if (!feedback.AskYesNo(question, YSetupFeedback::kNoParent, false)) return;
    YList<YString> arguments;
    arguments.Add(YString("uninstall"));
    // An uninstaller does the run's own work: it starts with the rights of
    // whoever may change it, root's own where only the administrator may.
    for (int32 i = 0; i < uninstallers.count; ++i) YFile::Execute(uninstallers.items[i], &arguments, YString(), true);
}

int32 YSetupWindow::ShowModal(YControl* parentControl) {
    // The constructor activates the first page, which may already end the wizard, for example with
    // 2 where nobody sees the windows. That result is returned without opening a modal loop that
    // nothing would end.
    if (result_ != 0) return result_;
    return YControl::ShowModal(parentControl);
}

void YSetupWindow::EndWizard(int32 result) {
    // The result is stored as well as passed on, for an end that comes before ShowModal. It must
    // not be 0, which ShowModal takes to mean that the wizard has not ended.
    result_ = result;
    EndModal(result);
}

int32 YSetupWindow::ExitStatus() const {
    // A failure outweighs an installation: with both flags set the status is kSetupFailed, with
    // only installed it is kSetupDone, and with neither it is kSetupLeft.
    if (failed) return kSetupFailed;
    return installed ? kSetupDone : kSetupLeft;
}

void YSetupWindow::HandleFailure(YSetupPage* page, const YString& message) {
    // Set before any page is activated, so the status is already a failure however the wizard ends
    // from here.
    failed = true;
    page->SetVisible(false);
    // Stops the error page from leading to itself. If it fails while being entered for another
    // page's failure, the inner call ends the wizard and shows its own message, and the first
    // message follows when that call returns.
    if (page == errorPage)
        EndWizard(2);
    else
        errorPage->Activate(false);
    // The box comes after the change of page, so the error page, where it could be entered, is
    // already up behind it.
    feedback.ShowError(message, YSetupFeedback::kOverWindow);
}

namespace {

// Runs a button's action on the current page; its failure leads to the
// error page like a failure while a page is entered.
void RunOnCurrentPage(YSetupWindow* window, void (YSetupPage::*action)()) {
    // The page is read once, before the action, because the action may change currentPage. A
    // failure is then charged to the page whose button was pressed, and that is the page
    // HandleFailure hides.
    YSetupPage* page = window->currentPage;
    if (page == nullptr) return;
    try {
        (page->*action)();
    } catch (const YException& e) {
        window->HandleFailure(page, e.Message());
    }
}

}  // namespace

void YSetupWindow::OnPrev(YOnClickParams*) { RunOnCurrentPage(this, &YSetupPage::GoBack); }
void YSetupWindow::OnNext(YOnClickParams*) { RunOnCurrentPage(this, &YSetupPage::GoNext); }
void YSetupWindow::OnExit(YOnClickParams*) { RunOnCurrentPage(this, &YSetupPage::Exit); }

void YSetupWindow::CreatePathMacros() {
    // x64Flag is copied before the macros are built, so a later change of the flag needs another
    // call of this method.
    request_.macros.x64 = x64Flag;
    request_.macros.CreatePathMacros();
}

void YSetupWindow::AddPathMacro(const YString& name, const YString& value) { request_.macros.AddPathMacro(name, value); }

YString YSetupWindow::ExpandPathMacros(const YString& path) const { return request_.macros.ExpandPathMacros(path); }
