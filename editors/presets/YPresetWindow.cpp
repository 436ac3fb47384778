/*
 * Runs a modal window over an in-memory copy of one preset file, with folder nodes and list rows
 * pointing straight at elements of that copy. Build reads the file, exchanges when due, then makes
 * the tree, the controls and the first selection, in that order. The editing commands change the
 * document, have it written to disk, and then refill the list or close the window. Because nodes
 * and rows hold bare element pointers, code that deletes or replaces elements must also detach
 * them. A YException raised in a command ends in a message box.
 */
#include "editors/presets/YPresetWindow.h"

#include <memory>

#include "core/YCharFilter.h"
#include "core/YDateTime.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "editors/presets/YPresetButtons.h"
#include "editors/presets/YPresetDirectoryFile.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetManager.h"
#include "gui/dialogs/YEditTextDialog.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/lists/YListBox.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YSplitter.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "gui/window/YLayout.h"
#include "io/YFile.h"

// The header declares this instantiation extern, so one source file has to generate its code;
// without this line the tree control would not link.
template class YTreeControlT<YPresetTreeNode>;

using namespace YPresetKeys;

namespace {

using Flag = YControl::Flag;

// A row's data: the preset element it shows, in the window's document.
class PresetRow : public YObject {
public:
    explicit PresetRow(YXmlItem* preset) : element(preset) {}
    // A bare pointer: the row must be gone, or its data unused, before the element is deleted or
    // the document is assigned anew.
    YXmlItem* element;
};

// A text content with one count, released on every way out.
struct TextContent {
    YSharedContent* holder;
    explicit TextContent(const YString& text) : holder(YMessageBox::CreateTextContent(text, false)) {}
    ~TextContent() { YSharedContent::Release(holder); }
    // Copying is off because two objects with the same holder would release its one count twice.
    TextContent(const TextContent&) = delete;
    TextContent& operator=(const TextContent&) = delete;
};

YButton* CommandButton(YControl* parent, YLayout* layout, const char* id, const char* caption, int32 icon,
                       const YHandlerNoAdditionals* handler) {
    YSharedContent* face = nullptr;
    YContentData& data = YSharedContent::Writable(face);
    data.SetText(YTranslate(YString(caption)));
    data.SetStdIcon(icon);
    data.arrangement = YContentData::kImageLeft;
    YButton* button = new YButton(parent, YString(id), face, handler);
    YSharedContent::Release(face);
    button->SetFlag(Flag::TabStop, false);
    layout->AddControl(button);
    return button;
}

// Deletes child from parent's children; false when it is none of them.
bool DeleteChild(YXmlItem& parent, const YXmlItem* child) {
    for (int32 i = 0; i < parent.ChildCount(); ++i)
        if (parent.Child(i) == child) {
            parent.DeleteSubItem(i);
            return true;
        }
    return false;
}

void ClearChildElements(YXmlItem& item) {
    while (item.ChildCount() > 0)
        item.DeleteSubItem(item.ChildCount() - 1);
}

// The first free name beside a damaged file for keeping it.
YString FreeDamagedName(const YString& path) {
    // For a path "a.xml" the names tried are "a.xml.damaged", then "a.xml.damaged2" and so on up
    // to "a.xml.damaged99". When all 99 exist the throw below ends the search, so a file kept
    // earlier is not overwritten.
    for (int32 n = 1; n < 100; ++n) {
        YString candidate = path + YString(".damaged");
        if (n > 1)
            candidate = candidate + YString::FromInt64(n, 10, 0, u' ');
        if (!YFile::Exists(candidate))
            return candidate;
    }
    throw YException(YString(), YString("No free name to keep the damaged preset file."), YException::kGeneral);
}

// Restores a control option on every way out.
struct OptionOff {
    YControl* control;
    Flag flag;
    OptionOff(YControl* c, Flag f) : control(c), flag(f) { control->SetFlag(flag, false); }
    // Sets the flag to true whatever it was before, so the struct fits only flags that are on when
    // it is created.
    ~OptionOff() { control->SetFlag(flag, true); }
};

// An item counts as within itself, and a null item gives false. The walk follows the parent links,
// so the nodes must still be alive.
bool IsWithin(const YPresetTreeNode* item, const YPresetTreeNode* ancestor) {
    for (; item != nullptr; item = item->parent)
        if (item == ancestor)
            return true;
    return false;
}

}  // namespace

YString YDamagedPresetFileText(const YString& path, const YString& keptAs) {
    return YFormat::Create(YTranslate(YString("The preset file \"{0}\" could not be read. It has been kept as \"{1}\".")))
        .Arg(path)
        .Arg(keptAs)
        .GetResult();
}

YPresetWindow::YPresetWindow(YPresetManagerBase& presetManager, int32& index, YControl* owner)
    : YWindow(owner, presetManager.kind + YString("presets"), YTranslate(YString("Presets")), 1),
      manager(presetManager),
      currentIndex(index),
      ownerControl(owner) {
    document.SetName(id + YString("presets"));
    path = presetManager.PresetFilePath();
}

YPresetWindow::~YPresetWindow() = default;

// Must run from a derived constructor or later, not from this class's own: ShowPreset reaches
// Redraw, which needs the pure virtual MakePreview, and the override is not yet in place while the
// base constructor runs.
void YPresetWindow::Build() {
    ReadFile();
    SetHelpText(YTranslate(YString("<name>Preset management window</name> provides management for your presets.")));
    bool due = false;
    try {
        YDateTime now;
        now.SetNow();
        due = YPresetManagerBase::IsExchangeDue(manager.exchangeAddress, manager.exchangeInterval, document, now);
    } catch (const YException&) {
        // A date that cannot be read counts as never exchanged.
        due = manager.exchangeAddress.Length() > 0;
    }
    if (due) {
        try {
            if (manager.ExchangeOnline(YString::Copy(manager.exchangeAddress), ownerControl) > 0) {
                // The file is loaded into a separate item first, so a load that throws leaves
                // document as ReadFile left it. The empty catch below lets the window open with
                // those presets when the exchange fails.
                YXmlItem fresh;
                fresh.LoadFile(path);
                document.Assign(fresh);
            }
        } catch (const YException&) {
        }
    }
    BuildTree();
    MakeControls();
    YXmlItem::ItemPointers presets;
    YCollectPresets(document, presets);
    // An index of -1, as SetIndexTo can leave it, or one left over from a longer file fails this
    // check, and the window opens without a preselected preset.
    if (currentIndex >= 0 && currentIndex < presets.count) {
        // pending stays set after this first ShowPreset: LoadState restores a saved folder and
        // row, and then has to select the preset again.
        pending = presets.items[currentIndex];
        ShowPreset(*pending);
    }
    bottomLayout = new YLayoutBottom(this);
    closeButton = new YButton(this, YString("closebutton"), kYButtonClose);
    closeButton->SetDefault();
    bottomLayout->AddControl(closeButton);
}

void YPresetWindow::ReadFile() {
    if (!YFile::Exists(path))
        return;
    try {
        document.LoadFile(path);
        // A file that loads but yields no root name is treated like an unreadable one: the throw
        // lands in the catch just below and the file is moved aside.
        if (document.Name().Length() == 0)
            throw YException(YString(), YTranslate("The XML does not contain any elements."), YException::kGeneral);
    } catch (const YException&) {
        // Storing over the file would lose every preset in it: it goes aside.
        document.Clear();
        document.SetName(id + YString("presets"));
        YString keptAs;
        try {
            keptAs = FreeDamagedName(path);
            YFile::Rename(path, keptAs);
        } catch (const YException& e) {
            // The window does not open over a file it could neither read nor keep.
            ShowError(e.Message());
            throw;
        }
        ShowError(YDamagedPresetFileText(path, keptAs));
        return;
    }
    // A separate try, so that a failed write here is not mistaken for a damaged file and does not
    // move it aside. The file is rewritten only if at least one preset was compressed.
    try {
        if (YCompressPresets(document) > 0)
            YSavePresetFile(document, path);
    } catch (const YException&) {
        // The file keeps its plain presets until a command stores.
    }
}

void YPresetWindow::BuildTree() {
    rootNode = new YPresetTreeNode;
    try {
        // LoadDirectories may throw with half of the tree built. Deleting the root then frees the
        // children through their owned lists, and the null keeps rootNode from dangling.
        rootNode->LoadDirectories(document);
    } catch (...) {
        delete rootNode;
        rootNode = nullptr;
        throw;
    }
}

void YPresetWindow::MakeControls() {
    SetFlag(Flag::SaveSubControlState, true);
    YSplitter* splitter = new YSplitter(this, YString("splitter"), false);
    splitter->SetFlag(Flag::SaveSubControlState, true);
    splitter->SetCellCount(2, 1);
    SetClientControl(splitter);

    tree = new YPresetTreeControl(splitter, YString("tree"));
    tree->SetRoot(rootNode);
    tree->SetCaption(YTranslate(YString("Folders")), 1);
    tree->OnSelect.AddHandler(this, &YPresetWindow::OnFolderSelected);
    tree->SetOption(YTreeOptions::ShowRoot, true);
    tree->SetHelpText(YTranslate(YString(
        "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons in "
        "the bottom to create, rename or delete subfolders.")));
    YLayoutBottom* treeButtons = new YLayoutBottom(tree);
    const YHandlerNoAdditionals addFolder = YMakeHandler(this, &YPresetWindow::OnAddFolderClicked);
    const YHandlerNoAdditionals renameFolder = YMakeHandler(this, &YPresetWindow::OnRenameFolderClicked);
    const YHandlerNoAdditionals deleteFolder = YMakeHandler(this, &YPresetWindow::OnDeleteFolderClicked);
    CommandButton(tree, treeButtons, "add", "Add", YStdIcon::Add, &addFolder);
    renameFolderButton = CommandButton(tree, treeButtons, "rename", "Rename", YStdIcon::Process, &renameFolder);
    deleteFolderButton = CommandButton(tree, treeButtons, "delete", "Delete", YStdIcon::Delete, &deleteFolder);
    const YHandlerNoAdditionals exportFolder = YMakeHandler(this, &YPresetWindow::OnExportClicked);
    const YHandlerNoAdditionals importFolder = YMakeHandler(this, &YPresetWindow::OnImportClicked);
    exportButton = CommandButton(tree, treeButtons, "export", "Export", YStdIcon::Save, &exportFolder);
    importButton = CommandButton(tree, treeButtons, "import", "Import", YStdIcon::Load, &importFolder);

    list = new YListBox(splitter, YString("listbox"));
    list->SetCaption(YTranslate(YString("Presets")), 1);
    list->SetItemHeight(0);
    list->EnsureItems();
    list->minclientsizex = 150;
    list->minclientsizey = 300;
    list->OnLeftDoubleClick.AddHandler(this, &YPresetWindow::OnLoadClicked);
    list->OnActivate.AddHandler(this, &YPresetWindow::OnLoadActivated);
    list->SetFocus();
    list->SetHelpText(YTranslate(YString(
        "<name>Presets list</name> contains all presets available in selected folder. <control>Double-click</control> "
        "or a preset or use <control>Load</control> button to load a preset. Use buttons in the bottom of the list to "
        "perform additional changes.")));
    YLayoutBottom* listButtons = new YLayoutBottom(list);
    const YHandlerNoAdditionals load = YMakeHandler(this, &YPresetWindow::OnLoadClicked);
    const YHandlerNoAdditionals add = YMakeHandler(this, &YPresetWindow::OnAddPresetClicked);
    const YHandlerNoAdditionals replace = YMakeHandler(this, &YPresetWindow::OnReplaceClicked);
    const YHandlerNoAdditionals remove = YMakeHandler(this, &YPresetWindow::OnDeletePresetClicked);
    loadButton = CommandButton(list, listButtons, "load", "Load", YStdIcon::Load, &load);
    CommandButton(list, listButtons, "add", "Add", YStdIcon::Add, &add);
    replaceButton = CommandButton(list, listButtons, "replace", "Replace", YStdIcon::Process, &replace);
    deletePresetButton = CommandButton(list, listButtons, "delete", "Delete", YStdIcon::Delete, &remove);

    splitter->SetControl(0, 0, tree);
    splitter->SetControl(1, 0, list);
}

void YPresetWindow::UpdateClientArea() {
    YWindow::UpdateClientArea();
    Redraw();
}

void YPresetWindow::Redraw() {
    Invalidate();
    if (tree == nullptr || list == nullptr)
        return;
    // The row number is remembered rather than the element, which a command may have deleted by
    // now. The same number is selected after the refill, also when the folder has changed.
    const int32 remembered = list->current;
    list->Clear();
    list->EnsureItems();
    YPresetTreeNode* folder = tree->current;
    if (folder == nullptr) {
        folder = rootNode;
        tree->Select(folder, false);
    }
    YWidgetHelpers::MeasuringDrawer measuring(this);
    if (measuring.drawer == nullptr)
        throw YException(YString(), YString("No style to draw the preset previews with."), YException::kGeneral);
    int32 widest = 0;
    YXmlItem& element = *folder->element;
    for (int32 i = 0; i < element.ChildCount(); ++i) {
        YXmlItem* preset = element.Child(i);
        if (!YIsPresetElement(*preset))
            continue;
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        try {
            const YPresetButtons::Preview preview = [this](YXmlItem& p, YSharedContent*& h, YDrawer& d) {
                return MakePreview(p, h, d);
            };
            // A preset without a preview gets no row. Row numbers can therefore differ from
            // positions in the file, and code must go from a row to its preset through RowElement.
            if (YPresetButtons::PreviewStored(*preset, content, *measuring.drawer, preview)) {
                int32 width = 0;
                int32 height = 0;
                content->data.Measure(content, *measuring.drawer, width, height);
                if (width > widest)
                    widest = width;
                YListBoxItem* row = new YListBoxItem(content);
                content->data.textFlags = uint8(content->data.textFlags | 0x10);
                row->SetData(new PresetRow(preset), true);
                list->items->Add(row);
            }
        } catch (...) {
            YSharedContent::Release(content);
            throw;
        }
        YSharedContent::Release(content);
    }
    // With previews 80 and 140 wide the column becomes 150; a folder without rows gets 10.
    list->SetColumnWidth(widest + 10);
    list->SetComputeColumnCount(true);
    list->Select(remembered, false);
    list->UpdateLayout();
    const bool inFolder = folder != rootNode;
    renameFolderButton->SetEnabled(inFolder);
    deleteFolderButton->SetEnabled(inFolder);
    const bool hasRows = list->GetCount() > 0;
    loadButton->SetEnabled(hasRows);
    replaceButton->SetEnabled(hasRows);
    deletePresetButton->SetEnabled(hasRows);
}

void YPresetWindow::LoadState(YXmlItem& state) {
    // The exclusive lock covers both passes and the refill, so another thread that takes it cannot
    // meet a restored tree beside a list with the old rows.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (tree == nullptr || list == nullptr) {
        YWindow::LoadState(state);
        return;
    }
    {
        // The list sits out the first pass, because its saved state refers to rows of a folder
        // that has yet to be restored. Redraw then fills in those rows, and the second pass, with
        // the tree off, restores the list.
        OptionOff off(list, Flag::EnableSaveState);
        YWindow::LoadState(state);
    }
    Redraw();
    {
        OptionOff off(tree, Flag::EnableSaveState);
        YWindow::LoadState(state);
    }
    if (pending != nullptr) {
        // pending is cleared before use, so a later LoadState does not jump back to this preset.
        YXmlItem* preset = pending;
        pending = nullptr;
        ShowPreset(*preset);
    }
}

YXmlItem* YPresetWindow::RowElement(int32 row) {
    if (list == nullptr || !list->IsValidIndex(row))
        return nullptr;
    PresetRow* data = dynamic_cast<PresetRow*>(list->GetItem(row)->data);
    return data != nullptr ? data->element : nullptr;
}

YXmlItem* YPresetWindow::SelectedPreset() { return list != nullptr ? RowElement(list->current) : nullptr; }

void YPresetWindow::ShowPreset(YXmlItem& preset) {
    YXmlItem* folder = preset.Parent();
    // Climbs to the nearest "Directory" or to the top element. A preset directly under the
    // document stops at once, since the document has no parent; one in folder A/B stops at B,
    // whose node FindByItem then finds under A.
    while (folder != nullptr && folder->Parent() != nullptr && !YIsDirectoryElement(*folder))
        folder = folder->Parent();
    YPresetTreeNode* node = nullptr;
    if (folder == &document)
        node = rootNode;
    else
        for (int32 i = 0; node == nullptr && i < rootNode->children.count; ++i)
            node = rootNode->children.items[i]->FindByItem(folder);
    tree->Select(node, false);
    tree->EnsureVisible(node);
    // The rows must be those of the folder just selected before the loop can look for the preset.
    Redraw();
    // The row whose data is the preset: presets without a row do not count.
    for (int32 row = 0; row < list->GetCount(); ++row)
        if (RowElement(row) == &preset) {
            list->Select(row, false);
            break;
        }
}

// The commands have already changed the document when they call this, and a failed write does not
// undo that: the change stays in memory and goes out with the next store that succeeds.
void YPresetWindow::Store() {
    try {
        YCompressPresets(document);
        YSavePresetFile(document, path);
    } catch (const YException&) {
        // Callers must not touch node pointers after a throw, since the nodes are replaced here.
        RebuildFromDocument();
        throw;
    }
}

void YPresetWindow::RebuildFromDocument() {
    const YXmlItem* folder = tree->current != nullptr ? tree->current->element : &document;
    YPresetTreeNode* fresh = new YPresetTreeNode;
    fresh->LoadDirectories(document);
    tree->SetRoot(fresh);
    rootNode = fresh;
    YPresetTreeNode* node = fresh->FindByItem(folder);
    if (node == nullptr)
        node = fresh;
    tree->Select(node, false);
    tree->EnsureVisible(node);
    tree->Redraw();
    Redraw();
}

void YPresetWindow::SetIndexTo(YXmlItem* preset) {
    YXmlItem::ItemPointers presets;
    YCollectPresets(document, presets);
    // Positions follow the order of YCollectPresets, which Build uses as well, so the number fits
    // when the window opens again. With presets a, b, c and preset b the index is 1; a preset that
    // is not found leaves -1.
    currentIndex = -1;
    for (int32 i = 0; i < presets.count; ++i)
        if (presets.items[i] == preset) {
            currentIndex = i;
            break;
        }
}

void YPresetWindow::ShowError(const YString& message) {
    TextContent text(message);
    YMessageBox::Error(text.holder, this, YString());
}

bool YPresetWindow::Ask(const char* question) {
    TextContent text(YTranslate(YString(question)));
    return YMessageBox::AskYesNo(text.holder, this, true, YString());
}

namespace {

// name is both the text first shown and the result. Nothing here compares it with sibling folders,
// so two may share a name; nodes are found by element, not by name.
bool AskName(YControl* window, const char* prompt, YString& name) {
    TextContent text(YTranslate(YString(prompt)));
    return YEditTextDialog::Execute(text.holder, name, true, window, YString(), &YCharFilter::AllFilter, false);
}

}  // namespace

void YPresetWindow::OnLoadPreset() {
    YXmlItem* preset = SelectedPreset();
    if (preset == nullptr)
        return;
    try {
        LoadPreset(*preset);
        // Set after the load, so a preset that fails to load leaves the manager's index as it was.
        // The window stays open, unlike after adding or replacing.
        SetIndexTo(preset);
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnAddPreset() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    if (folder == nullptr)
        return;
    try {
        YXmlItem& parent = *folder->element;
        // SavePreset writes into an existing element, so the element is added first and taken out
        // again on a throw or a cancel.
        YXmlItem* preset = parent.AddSubItem(kPreset);
        bool saved = false;
        try {
            // The index passed for the new preset is the row count: with three rows it is 3, one
            // past the last.
            saved = SavePreset(*preset, list->GetCount(), false);
        } catch (...) {
            // A half-written preset would reach the file with the next store.
            DeleteChild(parent, preset);
            throw;
        }
        if (!saved) {
            DeleteChild(parent, preset);
            return;
        }
        Store();
        // A failed Store skips this line and the next: the index is unchanged and the window stays
        // open after the error.
        SetIndexTo(preset);
        EndModal(2);
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnReplacePreset() {
    YXmlItem* preset = SelectedPreset();
    if (preset == nullptr)
        return;
    try {
        if (!Ask("Are you sure you want to replace selected preset?"))
            return;
        // The copy has to be made before the element is emptied. On a throw it goes back into the
        // same element, so the row's pointer stays valid.
        YXmlItem before;
        before.Assign(*preset);
        ClearChildElements(*preset);
        preset->SetText(YString());
        // Without this the plain settings written next would still be marked as compressed.
        preset->RemoveAttribute(kCompressed);
        try {
            SavePreset(*preset, list->GetCount(), true);
        } catch (...) {
            // The preset keeps what it held rather than half of the new settings.
            preset->Assign(before);
            throw;
        }
        Store();
        SetIndexTo(preset);
        EndModal(2);
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnDeletePreset() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    YXmlItem* preset = SelectedPreset();
    if (folder == nullptr || preset == nullptr)
        return;
    try {
        if (!Ask("Are you sure you want to delete selected preset?"))
            return;
        const int32 row = list->current;
        // pending must not outlive its element, because LoadState would hand it to ShowPreset.
        if (pending == preset)
            pending = nullptr;
        // The search covers direct children of the current folder, which is where Redraw took the
        // rows from.
        if (!DeleteChild(*folder->element, preset))
            return;
        // No row may point at the deleted element, whatever the store does.
        list->DeleteItem(row);
        Store();
        Redraw();
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnAddFolder() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    if (folder == nullptr)
        return;
    try {
        YString name = YTranslate(YString("New folder "));
        if (!AskName(this, "Enter name of the new folder", name))
            return;
        YXmlItem* element = folder->element->AddSubItem(kDirectory);
        // The name must be set before AddDirectory, which reads it from the element.
        element->SetAttribute(kFolderName, name);
        YPresetTreeNode* node = folder->AddDirectory(*element);
        Store();
        // Selected after Store, because a failed Store replaces the nodes and node would be stale;
        // the throw then skips this line.
        tree->Select(node, false);
        tree->Redraw();
        Redraw();
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnRenameFolder() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    // The root is the document's own element: it has no name to change.
    if (folder == nullptr || folder == rootNode)
        return;
    try {
        YString name = folder->name;
        if (!AskName(this, "Enter new name of the folder", name))
            return;
        // The name lives twice, in the element for the file and in the node for the tree. Both
        // change, so that a later rebuild from the document shows the same name.
        folder->element->SetAttribute(kFolderName, name);
        folder->name = name;
        Store();
        tree->Redraw();
        Redraw();
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnDeleteFolder() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    if (folder == nullptr || folder == rootNode || folder->parent == nullptr)
        return;
    try {
        if (!Ask("Are you sure you want to delete selected folder including all presets and subfolders?"))
            return;
        YPresetTreeNode* parent = folder->parent;
        // Nothing of the window may point into the folder once it is gone.
        tree->Select(parent, false);
        if (IsWithin(tree->firstVisible, folder))
            tree->firstVisible = nullptr;
        list->Clear();
        pending = nullptr;
        DeleteChild(*parent->element, folder->element);
        for (int32 i = 0; i < parent->children.count; ++i) {
            if (parent->children.items[i] != folder)
                continue;
            // The siblings are joined before Delete frees the node. Of A, B and C without B, A's
            // next becomes C and C's previous becomes A; removing A instead leaves B's previous
            // null. The loop must end after Delete, as folder is no longer valid.
            if (folder->previous != nullptr)
                folder->previous->next = folder->next;
            if (folder->next != nullptr)
                folder->next->previous = folder->previous;
            parent->children.Delete(i);
            break;
        }
        Store();
        tree->Redraw();
        Redraw();
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

YString YPresetWindow::ChooseDirectoryFile(bool saveMode) {
    YFileTypeFilter type(YTranslate(YString("Preset directories")), YPresetDirectoryFile::kExtension);
    YFileTypeFilterList types;
    types.Add(&type);
    const YString caption =
        YTranslate(YString(saveMode ? "Export preset directory" : "Import preset directory"));
    YFileDialog dialog(YString("ExportPresets"), saveMode, caption, YString("/"), &types, 0x76);
    if (dialog.ShowModal(this) != 1)
        return YString();
    return dialog.GetPath();
}

void YPresetWindow::OnExportDirectory() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    if (folder == nullptr)
        return;
    try {
        const YString chosen = ChooseDirectoryFile(true);
        if (chosen.Length() == 0)
            return;
        YPresetDirectoryFile::Export(*folder->element, chosen);
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}

void YPresetWindow::OnImportDirectory() {
    YPresetTreeNode* folder = tree != nullptr ? tree->current : nullptr;
    if (folder == nullptr)
        return;
    try {
        const YString chosen = ChooseDirectoryFile(false);
        if (chosen.Length() == 0)
            return;
        // A file that cannot be shown is refused before the question.
        std::unique_ptr<YXmlItem> loaded = YPresetDirectoryFile::Read(chosen);
        if (!Ask("This function will replace remove all presets in selected directory and replace them with presets "
                 "loaded from the file. Are you sure you want to continue?"))
            return;
        // The rows and the folder nodes below the root are about to go.
        list->Clear();
        pending = nullptr;
        // The root node is handed to Import and remains, so it is a valid selection while the
        // nodes below it are replaced.
        tree->Select(rootNode, false);
        tree->firstVisible = nullptr;
        try {
            // Import gets the whole document, the path and the root node because it also writes
            // the file and renews the nodes, so no Store follows here.
            YPresetDirectoryFile::Import(*folder->element, *loaded, document, path, *rootNode);
        } catch (...) {
            // The folder has its old content back, so its node is still valid.
            tree->Select(folder, false);
            tree->EnsureVisible(folder);
            tree->Redraw();
            Redraw();
            throw;
        }
        tree->Redraw();
        Redraw();
    } catch (const YException& e) {
        ShowError(e.Message());
    }
}
