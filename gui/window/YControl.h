#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "core/YAttachmentTable.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YRect.h"

class YBitmap;
class YCaptionButton;
class YCursor;
class YDrawer;
class YERWLock;
class YFont;
class YLayout;
class YLayoutGrid;
class YRenderer;
struct YColor;
struct YControlMessage;
struct YSharedContent;
class YStyle;
class YSynchronizer;
class YWindows;
class YWindowSystem;
class YXmlItem;
class YAlphaMask;

// The outline of a shaped top-level window, supplied by its creator.
class YWindowShape {
public:
    virtual ~YWindowShape() {}
    virtual int32 GetWidth() const = 0;
    virtual int32 GetHeight() const = 0;
    // Opaque pixels of the mask belong to the window.
    virtual void Render(YAlphaMask& mask) = 0;
};
class YXmlItem;

// The id index of a subtree: sixteen buckets of controls sorted by id
// without regard to case, the number of controls entered and a tagged value
// released like an extension slot. A snapshot: building it again is the only
// way to bring it up to date.
struct YControlIdIndex {
    YList<YControl*> buckets[16];
    int32 count = 0;
    int32 kind = 0;
    YObject* object = nullptr;

    // Empties the buckets and deletes the tagged object when it is owned.
    void Release();
};

// The base of every control and of every top-level window. A window is a
// control that is its own owner window; every other control lives in the
// tree below one window and shares its lock, style and native window.
//
// Every operation takes the owner window's reader/writer lock: exclusively
// for changes, shared for queries and repaint requests, waiting without
// limit. A tree whose owner never became a window has no lock.
class YControl : public YEventTarget {
public:
    // The flag bits: byte * 8 + bit.
    enum class Flag : uint8 {
        Collapsed = 0x00, Collapsable, InLayout, NoPositionOffset, PaintEnabled, LayoutSaveRatio,
        CursorFromParent, HighlightOnHover,
        StyleFlag = 0x08, Visible, HelpOnF1, UseParentHelp, LeftPressed, MiddlePressed, RightPressed, Enabled,
        TabStop = 0x10, MouseOver, Tracking, WindowOpen, Shown, CloseOnEscape, ResizableX, ResizableY,
        Movable = 0x18, TopLeftAnchored, MoveFromDragAreaOnly, Moving, WindowActive = 0x1E, AutoDetectMinimalSize,
        FitToMinimalSize = 0x20, NativeWindow, NativeHandling, OverlayControl, KeepOnDeleteChildren, Plastic,
        AdaptSize, AdaptivePassDone,
        PlasticAdaptSize = 0x28, MoveToScreenCenter, AutoSaveState, StateFileLoaded, SaveWindowPosSize,
        EnableSaveState, MinimalSizeValid, ActivateOnAnyPointer,
        PlacementRestored = 0x30, InactiveInput, StylePrepared = 0x33, SaveSubControlState, PaintSuspended,
        FreeChildrenExtendMinimum, ShowsPressed,
        SaveStateOnConfirmOnly = 0x38, HelpFromSubtree, HelpEnabled, KeepWindowSize, LayoutsGiveMinimum,
        WindowBorder, ModalClaimsClicks, Clickable,
        ConfirmClose = 0x40, ClientAreaComputed, EnablesChildren, KeepMinimalSize, AcceptsDroppedFiles,
        ExactMinimalSize, AcceptsInput, Highlighted,
        InHelpText = 0x48, NoMouseCapture, UseContentRendering, RatioFromMinimum, SubclassFlag4, SubclassFlag5,
        SubclassFlag6, DefaultButton,
    };
    static constexpr int32 kFlagBytes = 12;
    static constexpr int32 kWaitForever = 0x7FFFFFFF;

    // A child of parent (none: a root) with the id, or the next number when
    // the id is empty. Takes no lock.
    YControl(YControl* parent, const YString& id);
    // No parent, the id "IDNotDefined", no owner window.
    YControl();
    ~YControl() override;
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    // --- Flags --------------------------------------------------------------

    bool HasFlag(Flag flag) const {
        uint8 f = static_cast<uint8>(flag);
        return (flags[f >> 3] >> (f & 7)) & 1;
    }
    void SetFlag(Flag flag, bool on) {
        uint8 f = static_cast<uint8>(flag);
        if (on)
            flags[f >> 3] = static_cast<uint8>(flags[f >> 3] | (1u << (f & 7)));
        else
            flags[f >> 3] = static_cast<uint8>(flags[f >> 3] & ~(1u << (f & 7)));
    }

    // --- Tree and identity --------------------------------------------------

    // The control is its own owner window.
    bool IsWindow() const { return ownerWindow == this; }
    // The lock of the tree: the owner window's, none before it became a window.
    YERWLock* GetWindowLock() const;
    // The owner window's style, else the default style of the window manager.
    YStyle* GetEffectiveStyle() const;
    // The window system of the global window manager; none without one.
    static YWindowSystem* GetWindowSystem();

    // Shows or hides the control inside its window.
    void SetVisible(bool visible);
    // The control's origin in its parent, used for its rectangle there.
    int32 GetWindowX() const;
    int32 GetWindowY() const;
    // The ids from the window down to the control joined by "_", empty ids
    // skipped; each cut to length characters in the first form.
    YString GetQualifiedName(int32 length) const;
    YString GetQualifiedName() const;
    // Builds the id index of the subtree and makes it the attached record.
    void BuildIdIndex();
    // The control itself, else the control of the subtree with that id
    // (without regard to case); null when none. Takes no lock.
    YControl* FindControl(const YString& id);
    // Moves the control to another parent.
    void SetParent(YControl* newParent);

    // Visible up to the window and of positive displayed size.
    bool IsDisplayed() const;
    // The displayed size: the collapsed size while collapsed when it is set.
    int32 DisplayedWidth() const;
    int32 DisplayedHeight() const;
    // Hit tests in window coordinates.
    bool ContainsPoint(int32 x, int32 y) const;
    YControl* ChildAt(int32 x, int32 y) const;
    // Mouse capture along the capture path up to the window.
    void CaptureMouse();
    void ReleaseMouse();

    // --- Virtual operations, in slot order --------------------------------
    // (The operations of loading, painting the background, messages, help,
    // closing, modal show and state saving come in between with their own
    // parts of the control layer.)

    virtual void GetMinimalContentSize(int32& width, int32& height);
    virtual void GetMinimalSize(int32& width, int32& height);
    // Bit 0: the content can grow horizontally, bit 1 vertically.
    virtual uint8 GetResizableDirections();
    // The minimal-size pass of this control, children at their current sizes.
    virtual void ComputeMinimalSize();
    // The width for a height (byHeight) or the height for a width of the
    // content; the base does not offer it.
    virtual int32 ComputePlasticSize(bool byHeight, int32 given);
    // Hook after the style computed the client and layout rectangles.
    virtual void AdjustClientRects(YRect& clientRect, YRect& layoutRect);
    // The client-area pass of this control.
    virtual void UpdateClientArea();
    virtual void OnWindowResized(YVector2DT<int32> oldSize, YVector2DT<int32> newSize);
    // The control's content; nothing in the base.
    virtual void Paint(YDrawer* drawer);
    // Invalidate in the base; controls rebuild what they show first.
    virtual void Redraw();
    virtual bool ProvidesOwnHelp();
    // Queues OnNotify to the window manager when it has handlers.
    virtual void FireOnNotify();
    // Calls the OnNotify handlers at once.
    virtual void CallNotifyHandlers();
    virtual void OnCollapsedChanged();
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    // Interactive sizing and moving of top-level windows; points in window
    // coordinates.
    virtual void BeginSizing(int32 x, int32 y, uint8 borderCode);
    virtual void BeginMoving(int32 x, int32 y);
    // Resizes within the minimal size, then relayouts.
    virtual void SetSize(int32 width, int32 height);
    // 1 left, 2 right, 4 top, 8 bottom, or-ed; own coordinates.
    virtual uint8 GetSizingBorderAt(int32 x, int32 y);
    // Passed to the parent; false at the root. Pointer-sized: a request may
    // carry the address of what it offers (dropped files).
    virtual bool HandleChildRequest(intptr_t request);
    // RefreshNow in the base.
    virtual void OnTimer();

    // --- Geometry -----------------------------------------------------------

    // The pass for the subtree, children first and at their minimal sizes.
    void ComputeMinimalSizeRecursive();
    // ComputePlasticSize on outer sizes, through the style's frame.
    int32 PlasticOuterSize(bool byHeight, int32 given);
    int32 ComputePlasticExtent(bool givenIsHeight, int32 given);
    int32 ScaleClientWidth(int32 value) const;
    int32 ScaleClientHeight(int32 value) const;
    // The pass for the visible subtree, while the window may paint.
    void UpdateClientAreaTree();
    void SetSizeRaw(int32 width, int32 height);
    void SyncFromNativeWindow(bool withSize);
    void RecalculateLayout();
    // The full placement of a top-level window.
    void LayoutWindow();
    // The style's default size into sizex, sizey; the cached minimal size 0.
    void UpdateStyleSize();
    // The pointer moved or the left button went up while tracking.
    void TrackPointer(int32 x, int32 y);
    void EndTracking(int32 x, int32 y);
    bool IsResizable(bool both) const;
    bool IsMovable() const;

    // Layout cells.
    void SetClientControl(YControl* child);
    void PlaceInRect(const YRect& rect);
    int32 AlignInSpan(int32 ratio, int32 border, int32 lo, int32 hi, bool start, bool end, int32& size) const;
    void UpdateWindowPosition();

    // --- Building and querying layouts -------------------------------------

    // Deletes every layout of the control.
    void ClearLayouts();
    // Each child from position first on that no layout holds gets a Top
    // strip of its own.
    void StackChildrenTop(int32 first);
    // One client layout (0 side by side, 1 one above the other) takes every
    // child from position first on that no layout holds.
    void ArrangeChildrenClient(int32 first, int32 direction);
    // The children from position first on go into the grid's last line,
    // column after column and again from 0; a new grid when grid is null.
    YLayoutGrid* ArrangeChildrenInGrid(int32 first, int32 columns, YLayoutGrid* grid);
    // The screen area available near the centre of the control's window.
    YRect GetScreenWorkArea() const;
    // Clears the help caption button when the control has no help to show.
    void DropUnusedHelpButton();
    static void SetVisibleAll(const YList<YControl*>& list, bool visible);

    // --- Top-level windows, show and modal show ---------------------------

    // ShowModal's parent argument that keeps the current parent window.
    static YControl* const kKeepParentWindow;
    // Makes the control a top-level window: its own lock, a style, a native
    // window and a place in the window manager's list.
    void CreateWindow(YControl* parentControl, const YString& title, uint8 optionA, YVector2DT<int32> position,
                      YVector2DT<int32> size, uint8 optionB);
    // The control's window becomes a child window of other's owner window.
    void SetParentWindow(YControl* other);
    // Takes the style of other's window.
    void InheritStyle(YControl* other);
    void SetStyle(YStyle* newStyle);
    // Forgets the minimal size and lays the control out again.
    void ReapplyStyle();
    void Show();
    void ShowWindow();
    // Runs the window modally until a non-zero result; its result.
    virtual int32 ShowModal(YControl* parentControl);
    void EndModal(int32 result);
    void Hide();
    void Close();
    // Closes when CanClose allows it.
    void CloseRequest();
    // Asks the user first when the window confirms closing.
    virtual bool CanClose();
    // Lets modal windows claim presses outside them; off unless turned on.
    static uint8 modalClaimsOutsideClicks;

    // --- Window placement and window state ----------------------------------
    // (All act on the owner window.)

    bool IsMaximized() const;
    bool IsMinimized() const;
    // Only for a window that can be resized.
    void Maximize();
    void Restore();
    void ToggleMaximize();
    // False when a window of the modal chain is anchored at its top left.
    bool CanMinimize();
    // Minimizes the window together with the windows its modal chain leads to.
    void Minimize();
    int32 ProcessPendingEvents();
    void SetWindowBounds(const YRect& bounds);
    void SetWindowPosition(int32 x, int32 y);
    // Places the window at the point, kept inside the screen's work area.
    void PlacePopupAt(int32 x, int32 y);
    // Centres the window on its parent window's screen area, else the screen.
    void CenterOnScreen();
    // A shaped window takes the shape's size and loses its caption; null
    // only forgets the shape.
    void SetWindowShape(YWindowShape* newShape);
    void ShowSizingFrame();
    void HideSizingFrame();
    // Ends an interactive move or resize without applying it.
    void ClearPressFlag();
    bool IsWindowVisible() const;
    // The open and displayed window that the user must deal with first: a
    // child window reached from the first open window of the parent chain.
    YControl* FindModalWindow() const;
    bool HasNoModalWindow() const;
    // Activates the modal window in front of the control's window, else it.
    void ActivateWindow();
    // The window's shape; null for a rectangular window. Not owned.
    YWindowShape* shape = nullptr;

    // --- Captions ------------------------------------------------------------

    void SetCaption(const YString& text, int32 type);
    void SetCaptionType(int32 type);
    void SetCaptionFlags(uint8 newFlags);
    // A new reference to the caption content record, or to a new record made
    // from the caption text when the control has none.
    YSharedContent* GetCaptionContent();
    YString GetCaptionText();
    // Replaces the caption content record (a new reference; null: none).
    void SetCaptionContent(YSharedContent* content);

    // --- Accessors -------------------------------------------------------------

    void SetControlType(int32 type);
    void SetFont(int32 newFont);
    // Lets the style forget what it prepared for the control and its
    // prepared descendants.
    void ReleaseStyleTree();

    // Control type 1 "nobackground" when on, else 18 "tabset".
    void SetNoBackground(bool on);
    // Control type 3 "panel" when on, else 0 "empty"; the style's default
    // size follows.
    void SetFramed(bool on);
    // The control deletes its caption buttons with itself.
    void AppendCaptionButton(YCaptionButton* button);
    // The index is clamped: before the first, after the last.
    void InsertCaptionButton(int32 index, YCaptionButton* button);
    // Deletes the children from index first on except those kept on
    // deletion, and every layout; true when the focused control was among
    // the deleted ones (the window then has none).
    bool DeleteChildren(int32 first);

    // --- Loading from XML -----------------------------------------------------

    class YXmlLoader;
    // The element's attributes, then its child elements.
    virtual void LoadFromXml(YXmlItem& item);

    // --- Messages and input -------------------------------------------------

    // Routes the message into the subtree; nonzero when something handled it.
    int32 SendMessage(YControlMessage* message);
    // Converts a mouse message from this control's window to to's, then sends it.
    int32 ForwardMessage(YControl* to, YControlMessage* message);
    // Seen by every control of the route before anything below it; true ends
    // the route here. target: the child the message would go to.
    virtual bool DispatchMessage(YControl* target, YControlMessage* message);
    // The control's own handling; true when handled.
    virtual bool OnMessage(YControlMessage* message);
    // Offered by a window to its message hooks what nothing else handled.
    virtual bool OnUnhandledMessage(YControlMessage* message);
    void AddMessageHook(YControl* control);
    // Makes the control its window's default button.
    void SetDefault();
    // The deepest visible control under the point (window coordinates);
    // the control itself when no child contains it.
    YControl* DeepestChildAt(int32 x, int32 y) const;
    // Whether the point (own coordinates) lies where the window is dragged.
    bool IsDragArea(int32 x, int32 y) const;
    bool IsMouseCaptor() const;
    void SetHoverChild(YControl* child);
    void UpdateHover(int32 x, int32 y, YControl* child);
    virtual void ClearHover();
    // The pointer in window coordinates.
    YVector2DT<int32> GetMousePosition() const;
    // Own and window coordinates; false when the window system cannot.
    bool SetMousePosition(int32 x, int32 y);
    bool SetWindowMousePosition(int32 x, int32 y);
    void SetFocus();
    bool HasFocus() const;
    bool ContainsFocus() const;
    bool IsEnabledInTree() const;
    bool CanTakeFocus() const;
    YControl* NextTabStop() const;
    YControl* PreviousTabStop() const;
    void FocusNext();
    void FocusPrevious();
    void FocusHereOrNext();
    void SetEnabled(bool enabled);
    static void SetEnabledAll(const YList<YControl*>& list, bool enabled);
    // Links the subtree in depth-first pre-order into a ring through the control.
    void RebuildTabRing();
    // The standard cursor at a point in own coordinates; cursorOut may get a
    // ready cursor object.
    virtual int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut);
    void UpdateCursor(int32 x, int32 y);
    void RefreshCursor();
    void SetHelpText(const YString& text);
    // Tells the renderer and the control with its visible children that they
    // are no longer displayed.
    void NotifyHidden();

    // --- Painting -----------------------------------------------------------

    // The style's standard colour for the control in its draw state.
    virtual YColor GetStyleColor(int32 index);
    // 1 enabled, 2 focused, 4 hovered, 8 pressed.
    virtual uint32 GetDrawState();
    virtual void PaintBackground(YDrawer* drawer);
    // Background, then the content unless collapsed.
    void PaintAll(YDrawer* drawer);
    // Paints the dirty part of a window's tree through the renderer.
    void PaintWindowTree();
    // A hint box: the rectangle outlined in the box colour, its inside
    // filled with it at alpha (a * 100 + 100) >> 8, and the text from the
    // inside's top left, 2 pixels in, in the text colour; all blended. An
    // unset text colour (alpha 0) draws the text in black or white, whichever
    // stands out more from the box as drawn over what lay there, at the
    // alpha of the drawer's standard colour 1.
    void DrawHintBox(YDrawer* drawer, const YString& text, const YColor& textColor, const YColor& boxColor,
                     YFont* font, const YRect& box);
    // The colour a tip's box is derived from: an unset colour (alpha 0)
    // becomes the drawer's standard colour 1 with red, green and blue
    // inverted.
    static YColor TipTextColor(YDrawer* drawer, const YColor& color);

    // --- Control timers -----------------------------------------------------

    // Ticks OnTimer every intervalMs; replaces a running timer.
    void StartTimer(int32 intervalMs);
    void StopTimer();

    // --- Repaint bookkeeping ------------------------------------------------

    // Asks for a repaint of the whole visible part.
    void Invalidate();
    // Asks for a repaint of a rectangle in own coordinates.
    void InvalidateRect(const YRect& rect);
    // Has the style's renderer record the rectangle as dirty; true when
    // something was recorded.
    bool RequestRepaint(const YRect& rect);
    void RefreshNow();
    void RenderWindowNow();
    // Records the whole displayed rectangle in the renderer only.
    void InvalidateWholeControl();
    // Pushes the pending rectangles down the tree before a paint.
    void CollectPaintRects(const YRect* rect);
    // Guards every pending and paint rectangle when set; none by default.
    static YSynchronizer* paintSynchronizer;

    // --- Help ---------------------------------------------------------------

    // Writes the help text as the item's "info"; nothing when it is empty.
    // Passed up to the owner window, which hands it to the window manager.
    virtual void ShowHelp(int32 mode, YControl* target);
    virtual void ExportHelp(YXmlItem& item);
    // 1 for controls whose help text is their own rather than the
    // surrounding window's; 0 by default.
    virtual int32 GetHelpContext() { return 0; }

    // --- State saving and collapsing ----------------------------------------

    // Writes the user-changeable state into the item; true when something
    // worth keeping was written.
    virtual bool SaveState(YXmlItem& item);
    // Restores it; missing attributes leave the state as it is, except
    // "collapsed" and "maximized".
    virtual void LoadState(YXmlItem& item);
    // "{id}.winstate" in the running module's user data folder.
    YString GetStateFilePath();
    // True when the file could not be written.
    bool SaveStateToFile();
    // True when nothing was loaded (no file, or it could not be read).
    bool LoadStateFromFile();
    // Restores the control and its children from the element's "state"
    // child, never moving or resizing a window; true.
    static bool LoadStateFromItem(YControl* control, YXmlItem& element);
    void SetCollapsed(bool collapsed);
    void ToggleCollapsed();
    // For a caption panel's double click: the sender's parent collapses,
    // else a maximizable window toggles its maximized state.
    void OnCaptionDoubleClick(YOnClickParams* params);

private:
    // LoadState's restore of a window's maximized state, position and size.
    void RestoreWindowGeometry(YXmlItem& item);

public:
    // --- Members, in declaration order ------------------------------------

    uint8 flags[kFlagBytes];
    YAttachmentTable<16> extensions;
    YString id;
    YStyle* style;
    YList<YControl*> children;
    YControl* ownerWindow;
    YList<YControl*> messageHooks;
    YControl* parent;
    YControl* tabNext;
    YControl* tabPrevious;
    YControlIdIndex* idIndex;
    int32 posx;
    int32 posy;
    int32 sizex;
    int32 sizey;
    YVector2DT<int32> minimalSize;
    YVector2DT<int32> maximalSize;
    int32 minclientsizex;
    int32 minclientsizey;
    YVector2DT<int32> collapsedSize;
    YVector2DT<int32> positionOffset;
    YVector2DT<int32> windowOffset;
    YRect clientRect;
    YRect layoutRect;
    YRect fullLayoutRect;
    YRect visibleRect;
    float aspectFactor;
    YControl* collapseGroupNext;
    int32 layoutParameter;
    int32 layoutratiox;
    int32 layoutratioy;
    int32 layoutborderx;
    int32 layoutbordery;
    YControl* clientControl;
    YList<YLayout*> layouts;
    YLayout* placingLayout;
    uint8 layoutplacement;
    YRect pendingRect;
    YRect paintRect;
    uint8 pendingFlag;
    uint8 paintFlag;
    YString captionText;
    // The caption as content, a cache; one count of the holder is ours.
    YSharedContent* captionContent;
    int32 captiontype;
    int32 controltype;
    int32 font;
    uint8 captionFlags;
    YList<YCaptionButton*> captionButtons;
    YString helpText;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnLeftClick;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnRightClick;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnMiddleClick;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnLeftPress;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnLeftDoubleClick;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnRightDoubleClick;
    YEvent<YOnClickParams, YHandlerNoAdditionals> OnMiddleDoubleClick;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> OnNotify;
    // Called right after a saved state was restored, and after painting.
    YCallback<YOnNotifyParams, YHandlerNoAdditionals> OnStateLoaded;
    YCallback<YOnNotifyParams, YHandlerNoAdditionals> OnPainted;
    YOnKeyboardShortcut keyboardShortcuts;
    YControl* focusedControl;
    YControl* focusPathChild;
    YControl* companionControl;
    YControl* hoverChild;
    YControl* capturePathChild;
    int32 modalResult;
    YControl* parentWindow;
    YList<YControl*> childWindows;
    YBitmap* backgroundBitmap;
    uint8 sizingGrip;
    uint8 sizingBorderCode;
    int32 sizingRect[4];
    YERWLock* windowLock;

protected:
    // Gives every member its default; the constructors' work, which would
    // cut a linked control out of its tree.
    void Reset();

private:
    // Bookkeeping of the route around OnMessage.
    void TrackPressedButtons(YControlMessage* message);
    void FireClickEvents(YControlMessage* message);
    int32 ProcessUnhandled(YControlMessage* message, int32 result);
    void RepaintForHighlight();
    // Sends kind 11 or 12 with the pointer position and buttons now.
    void SendPointerNotice(int32 kind);
    void PaintSubtree(bool whole);

    // The part of both constructors before Reset.
    void InitMembers();
    // The minimal-size pass shared by both forms.
    void ComputeMinimalSizeImpl(bool recursive);
    void AspectFit(int32& w, int32& h);
    void ComputeTrackingRect(int32 x, int32 y);
    void ApplyTrackingRect();
};

// The number that the next control created without an id gets.
int32 YControlIdCounter();
