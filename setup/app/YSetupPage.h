#pragma once

#include "app/YEventParams.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"

class YSetupWindow;
class YStaticHeader;
struct YSharedContent;
class YXmlItem;

// One page of the installation wizard. The pages form a chain inside the
// setup window, one shown at a time; the protocol below decides which page
// is current, which are passed over (and still committed), what the three
// buttons do and how the wizard ends: result 1 when the chain runs out, 2
// when Exit is pressed on a final page.
//
// A framework exception while a page is entered, passed over or left (by
// any of the three buttons) is shown in an error box and the error page
// follows; a failure while the error page itself is entered ends the
// wizard with result 2.
class YSetupPage : public YPanel {
public:
    // Hidden, unframed, centred in its cell; parent is the setup window.
    YSetupPage(YSetupWindow* parent, const YString& id);

    // --- The protocol's hooks, with the base behaviour ---
    // Whether the page is passed over when the wizard arrives at it; asked
    // every time, so pages use it to prepare themselves. Base: false.
    virtual bool IsSkipped(bool backwards);
    // Next enabled. Base: true.
    virtual bool CanGoNext();
    // Previous enabled. Base: true.
    virtual bool CanGoBack();
    // Exit shown. Base: true.
    virtual bool CanExit();
    // Commits the page when it is left forwards (false keeps the wizard on
    // it); also called, its result ignored, on a page passed over in either
    // direction. Base: true.
    virtual bool OnNext();
    // False keeps the wizard on the page. Base: true.
    virtual bool OnBack();
    // The wizard is ended or abandoned on this page. Base: nothing.
    virtual void OnExit();

    // Makes the page current, or passes it over to its neighbour in the
    // direction of the move.
    void Activate(bool backwards);
    // Brings the window's buttons in line with the page.
    void UpdateButtons();
    // The actions of the Next, Previous and Exit buttons.
    void GoNext();
    void GoBack();
    void Exit();

    // Handlers: of a box's change, which only updates the buttons, and of a
    // click, which does nothing.
    void RefreshButtons(YOnNotifyParams* params);
    void IgnoreClick(YOnClickParams* params);

    // The heading "<left><l1><cred>{0}</left><p>" around text (markup in
    // text takes effect); an empty text clears it.
    static void SetHeader(YStaticHeader* control, const YString& text);

    // The object a control carries under key 0 (not owned), as the pages
    // tie their boxes and edits to elements of the definition.
    static void AttachObject(YControl* control, void* object) {
        control->extensions.Set(0, 1, reinterpret_cast<intptr_t>(object));
    }
    template <class T>
    static T* AttachedObject(YControl* control) {
        const int slot = control->extensions.Find(0);
        return slot < 0 ? nullptr : reinterpret_cast<T*>(control->extensions.Slot(slot).value);
    }

    YSetupWindow* Window() const;
    // The setup definition's root element.
    YXmlItem& Root() const;

    // Not owned; null at the ends of the chain and on the abort and error
    // pages.
    YSetupPage* nextPage = nullptr;
    YSetupPage* previousPage = nullptr;
    // 1 on the pages where Exit ends the wizard at once.
    int32 finalFlag = 0;

    // A new content showing the markup (aligned left and centred when asked);
    // the caller releases its count. Markup that does not parse throws.
    static YSharedContent* MarkupContent(const YString& markup, bool leftCenter);

protected:
    // A choice among the page's boxes: plastic, as wide as 400 and sharing
    // the page's height with the other boxes.
    static void ShapeChoiceBox(YControl* box);
    // A header in a top strip of the page, with the translated heading.
    YStaticHeader* AddHeader(const YString& id, const char* heading);
};
