#pragma once

class YDirectoryTreeControl;
class YFileListBox;
class YLayout;

// The "create", "rename" and "delete" buttons of a directory tree and the
// "rename" and "delete" buttons of a file list, and what they do. They live
// here rather than with the two controls because every action asks first
// and reports failures through the dialogs.
//
// Each action asks (a text entry or a yes/no question, "No" the default),
// changes the disk (a tree's with the rights of the person it edits for,
// YDirectoryTreeControl::editsAs, where it names one), shows a failure's
// message in an error box, and leaves
// the control showing the disk's state. A typed name must be one path
// component: an empty name, ".", "..", or one holding '/', '\' or NUL is
// refused with "Invalid name \"{0}\"." and changes nothing.
namespace YDirectoryTreeEditing {

// Adds the buttons, left to right, to layout, or to a new bottom layout of
// the tree when it is null; flat gives them no background.
void AddEditButtons(YDirectoryTreeControl* tree, YLayout* layout, bool flat);

// A sub-folder of the current folder (the root when none is current), made
// with the folders above it; the current folder is read again and the new
// folder selected, with OnSelect, also when the folder could not be made.
void OnCreateDirectory(YDirectoryTreeControl* tree);
// Renames the current folder. The root is never renamed.
void OnRenameDirectory(YDirectoryTreeControl* tree);
// Deletes the current folder with everything in it, removes its node and
// posts OnSelect. When the deletion fails part-way, the parent folder is
// read again and what is left of the folder is selected. The root is never
// deleted.
void OnDeleteDirectory(YDirectoryTreeControl* tree);

}  // namespace YDirectoryTreeEditing

namespace YFileListEditing {

void AddEditButtons(YFileListBox* list, YLayout* layout, bool flat);

// Renames the current item. The name is asked as the row shows it: with a
// single extension in the list's file types, that extension is added to a
// file's new name. The rows are sorted again and the renamed one selected
// without an event.
void OnRename(YFileListBox* list);
// Deletes the current file (or folder, with everything in it) and its row;
// the current index stays, or moves to the new last row.
void OnDelete(YFileListBox* list);

}  // namespace YFileListEditing
