#pragma once

#include "core/YString.h"

class YBitmap;
class YControl;
class YHelpTypeTable;
class YStream;
struct YSharedContent;

// The help of a window written out as one HTML document with pictures of
// its controls, the basis of a printed manual.

// Writes the control's rectangle of a window snapshot as a PNG of its own
// in folder and returns the file name: the control's qualified name without
// "/", then ".png", or a number before ".png" when that name is taken. An
// empty snapshot or control writes nothing and gives "".
YString YExportControlImage(YControl* control, const YBitmap& snapshot, const YString& folder);
// Draws a content at its natural size with the control's style and writes
// it the same way, the name being the qualified name, "_" and name.
YString YExportContentImage(YControl* control, YSharedContent* content, const YString& name,
                            const YString& folder);

// Writes the sections of the control and of its subtree, and the types it
// meets into table.
void YExportControlSections(YControl* control, YStream& stream, const YBitmap& snapshot, const YString& images,
                            YHelpTypeTable& table);

// The whole document for the control's window into target, its pictures in
// "images" beside it. The page replaces target only once it is complete;
// a failure is shown in a message box and leaves target as it was.
void YGenerateDocumentation(YControl* control, const YString& target);

// Asks for the documentation file in the save dialog ("HTM files") and
// writes the control's documentation there.
void YRequestDocumentationFile(YControl* control);
