/*
 * Writes an HTML help page for a control and the controls below it, with PNG pictures in an images
 * folder beside the page. The window is captured once, and YExportControlSections walks the tree
 * depth first, writing help text and cutting control pictures out of that capture. On the way,
 * controls in a window without a parent enter their type's description in a table, which
 * YGenerateDocumentation appends after the walk. Raw help text must be searched for its name tags
 * before YHelpToHtml converts it.
 */
#include "gui/dialogs/YHelpExport.h"

#include <algorithm>

#include "app/YModule.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/markup/YContentData.h"
#include "gui/markup/YHelpText.h"
#include "gui/style/YCaptionButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"

namespace {

using Flag = YControl::Flag;

constexpr int32 kQualifiedNameLength = 56;
constexpr int32 kMaxNameNumber = 999;
// Below this extent a control gets a small heading and no picture.
constexpr int32 kSmallestPicture = 8;

YString S(const char* text) { return YString(text); }

// The first name of base + [number] + ".png" that folder does not hold.
YString FreePictureName(const YString& folder, const YString& base) {
    YString name = base + S(".png");
    if (!YFile::Exists(YFile::JoinPath(folder, name)))
        return name;
    // With the base "list" the tries are list.png, list0.png, list1.png and so on up to
    // list999.png, 1001 names in all. Pictures left from an earlier export count as taken, so a
    // repeated export adds new files.
    for (int32 i = 0; i <= kMaxNameNumber; ++i) {
        name = base + YString::FromInt64(i, 10, 0, ' ') + S(".png");
        if (!YFile::Exists(YFile::JoinPath(folder, name)))
            return name;
    }
    // Taking the last name would overwrite a picture that is not ours.
    throw YException(YString(),
                     YFormat::Create(YTranslate(S("No free picture name is left for \"{0}\" in \"{1}\"."), YString()))
                         .Arg(base)
                         .Arg(folder)
                         .GetResult(),
                     0);
}

YString PictureBase(YControl* control) {
    YString base = control->GetQualifiedName(kQualifiedNameLength);
    // A slash would turn the file name into a path with folders, so "main/list" becomes
    // "mainlist". Two controls may end up with the same base; the numbering in FreePictureName
    // keeps their files apart.
    base.ReplaceAll(S("/"), YString());
    return base;
}

YString SavePicture(const YBitmap& picture, const YString& folder, const YString& base) {
    const YString name = FreePictureName(folder, base);
    YWritePNGFile(picture, YFile::JoinPath(folder, name));
    return name;
}

// The text between the first "<name>" and the first "</name>" after it.
YString NameTitle(const YString& text) {
    const YString open = S("<name>");
    const int32 start = text.FindNoCase(open, 0);
    if (start < 0)
        return YString();
    // With the opening tag at 0, its six characters put from at 6; a closing tag found at 9 then
    // gives a title of 3 characters. A missing closing tag counts as no title.
    const int32 from = start + open.Length();
    const int32 end = text.FindNoCase(S("</name>"), from);
    return end < 0 ? YString() : text.Mid(from, end - from);
}

// Replaces every "<img icon" up to the next ">" by what make gives.
template <class Make>
void ReplaceIcons(YString& text, Make make) {
    const YString icon = S("<img icon");
    int32 at = 0;
    while ((at = text.FindNoCase(icon, at)) >= 0) {
        const int32 close = text.Find(u'>', at);
        if (close < 0)
            return;
        const YString replacement = make();
        text.Replace(at, close - at + 1, replacement);
        // Goes on behind the inserted text, so a replacement that itself contained the searched
        // text could not keep the loop running for ever.
        at += replacement.Length();
    }
}

YString ImageElement(const YString& file, bool centred) {
    return S("<img src=\"images/") + file + (centred ? S("\" align=\"center\" />") : S("\" />"));
}

bool WindowHasNoParent(YControl* control) {
    return control->ownerWindow != nullptr && control->ownerWindow->parentWindow == nullptr;
}

// A missing file adds nothing to the page, which makes the extra texts optional.
void CopyFileInto(YStream& out, const YString& path) {
    if (!YFile::Exists(path))
        return;
    YFileStream in(path, 1);
    char buffer[16384];
    int32 n;
    while ((n = in.Read(buffer, sizeof buffer)) > 0)
        out.Write(buffer, n);
}

void WriteControlType(YControl* control, const YXmlItem& help, const YBitmap& snapshot, const YString& images,
                      YHelpTypeTable& table) {
    const YString name = help.GetAttribute(S("controlname"), YString());
    // The first control met with a given controlname describes the type for the whole page; later
    // ones are passed over before a picture is written.
    if (name.Length() == 0 || table.Find(name) != nullptr)
        return;
    const YString folder = YFile::JoinPath(images, S("controls"));
    if (!YFile::IsDirectory(folder))
        YFile::CreatePath(folder);
    const YString lines = S("\n\n");
    YString html = S("<h2>") + name + S("</h2>") + lines + S("<img src=\"images/controls/") +
                   YExportControlImage(control, snapshot, folder) + S("\" align=\"center\" />") + lines +
                   S("<div class=\"controltypeinfo\">") + help.GetAttribute(S("control"), YString()) + S("</div>") +
                   lines + S("<ul>");
    YXmlItem::ItemPointers items;
    help.CollectSubItems(S("controlitem"), items);
    for (int32 i = 0; i < items.count; ++i)
        html += S("<li>") + items.items[i]->Text() + S("</li>\n");
    html += S("</ul>");
    YHelpToHtml(html);
    table.Insert(name, html);
}

}  // namespace

YString YExportControlImage(YControl* control, const YBitmap& snapshot, const YString& folder) {
    const int32 width = control->DisplayedWidth();
    const int32 height = control->DisplayedHeight();
    // An empty name means that there was nothing to picture: an empty capture or a control without
    // displayed area.
    if (snapshot.width < 1 || snapshot.height < 1 || width < 1 || height < 1)
        return YString();
    YBitmap picture;
    picture.Resize(width, height);
    // The corner coordinates are inclusive, hence the minus 1: a control of 100 by 40 fills 0 to
    // 99 and 0 to 39. windowOffset is where the control lies in the captured window.
    picture.CopyRect(0, 0, width - 1, height - 1, snapshot, control->windowOffset.x, control->windowOffset.y);
    return SavePicture(picture, folder, PictureBase(control));
}

YString YExportContentImage(YControl* control, YSharedContent* content, const YString& name,
                            const YString& folder) {
    YBitmap picture;
    YDrawerUsingStyle<YDrawerToYBitmap> drawer(control);
    // The drawer is tied to the still unsized bitmap because the content has to be measured with
    // it first. The bitmap gets its size from that measure, and only then is it drawn on.
    drawer.bitmap = &picture;
    int32 width = 0, height = 0;
    content->data.Measure(content, drawer, width, height);
    if (width < 1 || height < 1)
        return YString();
    picture.Resize(width, height);
    content->data.Draw(content, drawer, 0, 0, width - 1, height - 1);
    return SavePicture(picture, folder, PictureBase(control) + S("_") + name);
}

void YExportControlSections(YControl* control, YStream& stream, const YBitmap& snapshot, const YString& images,
                            YHelpTypeTable& table) {
    // Ends the whole branch: children of a control without this flag are not visited either, even
    // when they have the flag themselves.
    if (!control->HasFlag(Flag::InHelpText))
        return;
    YXmlItem help;
    control->ExportHelp(help);
    YString info = help.GetAttribute(S("info"), YString());
    const int32 type = control->controltype;
    const bool framed = type == YControlType::Window || type == YControlType::Panel || type == YControlType::Control;
    // Taken before YHelpToHtml changes info, as NameTitle looks for the raw tags. A window whose
    // help gives no title uses its caption.
    YString title = NameTitle(info);
    if (info.Length() > 0 || framed) {
        if (title.Length() == 0 && type == YControlType::Window)
            title = control->GetCaptionText();
        YHelpToHtml(info);
        // An icon in the title becomes the control's picture, while in the running text it is
        // replaced by the word "the", so that a sentence naming the control by its icon can still
        // be read.
        ReplaceIcons(title, [&] { return ImageElement(YExportControlImage(control, snapshot, images), false); });
        ReplaceIcons(info, [] { return S("the"); });
        YString section = S("\n\n");
        // The larger side decides, so a bar of 200 by 4 can still get a picture, while a control
        // of 6 by 6 gets only the small heading.
        const int32 extent = std::max(control->sizex, control->sizey);
        if ((framed || control->HasFlag(Flag::HelpFromSubtree)) && extent >= kSmallestPicture) {
            const char* level = type == YControlType::Window ? "h1" : "h2";
            section += S("<") + S(level) + S(">") + title + S("</") + S(level) + S(">\n") +
                       ImageElement(YExportControlImage(control, snapshot, images), true) + S("\n");
        } else {
            section += S("<h3>") + title + S("</h3>");
        }
        if (info.Length() > 0)
            section += S("\n<p>\n") + info + S("\n</p>");
        stream.WriteString(section);
    }
    for (int32 i = 0; i < control->captionButtons.count; ++i) {
        YCaptionButton* part = control->captionButtons.items[i];
        YString text = part->helpText;
        if (text.Length() == 0)
            continue;
        // The title carries over: a button whose text has no name tag uses the title left by the
        // buttons before it, or the control's own when none of them set one. With an empty title
        // the button is left out.
        if (text.FindNoCase(S("<name>"), 0) >= 0)
            title = NameTitle(text);
        if (title.Length() == 0)
            continue;
        // A copy, because its icons are replaced by this button's picture, and the next button may
        // need the title unchanged.
        YString partTitle = title;
        YHelpToHtml(text);
        ReplaceIcons(partTitle, [&] {
            return ImageElement(YExportContentImage(control, part->content, part->name, images), false);
        });
        ReplaceIcons(text, [] { return S("the"); });
        stream.WriteString(S("\n<h3>") + partTitle + S("</h3>\n\n<p>\n") + text + S("\n</p>"));
    }
    if (WindowHasNoParent(control))
        WriteControlType(control, help, snapshot, images, table);
    // Sections come out in the order parent, its caption buttons, its children. Hidden children
    // and those with NativeHandling are left out together with everything below them.
    for (int32 i = 0; i < control->children.count; ++i) {
        YControl* child = control->children.items[i];
        if (child->HasFlag(Flag::Visible) && !child->HasFlag(Flag::NativeHandling))
            YExportControlSections(child, stream, snapshot, images, table);
    }
}

void YGenerateDocumentation(YControl* control, const YString& target) {
    try {
        YLibraryInternals::ReplaceFileWith(target, [&](YStream& page) {
            const YString images = YFile::JoinPath(YPath::GetParent(target), S("images"));
            // Made when missing, never emptied: it may hold pictures of others.
            try {
                if (!YFile::IsDirectory(images))
                    YFile::CreatePath(images);
            } catch (const YException&) {
            }
            YBitmap snapshot;
            // Taken before the walk, because every control picture is cut from this one capture.
            if (YWindowSystem* system = YControl::GetWindowSystem())
                system->CaptureWindow(control->ownerWindow, &snapshot);
            const YString title = YModuleInstance != nullptr ? YModuleInstance->Name() : YString();
            page.WriteLine(S("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
            page.WriteLine(S("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"));
            page.WriteLine(S("<head>"));
            page.WriteLine(S("<title>") + title + S("</title>"));
            page.WriteLine(S("<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />"));
            page.WriteLine(S("</head>"));
            page.WriteLine(S("<body>"));
            CopyFileInto(page, S("C:/GENDOCINTRO.txt"));
            YHelpTypeTable table;
            YExportControlSections(control, page, snapshot, images, table);
            CopyFileInto(page, S("C:/GENDOCLFO.txt"));
            CopyFileInto(page, S("C:/GENDOCMULTIPARAM.txt"));
            CopyFileInto(page, S("C:/GENDOCMIDI.txt"));
            for (int32 i = 1; i <= 9; ++i)
                CopyFileInto(page, YFormat::Create(S("C:/GENDOC{0}.txt")).ArgInt64(i).GetResult());
            // The same test decides during the walk whether a control may add to the table, so the
            // chapter is written only where the starting control could add its type.
            if (WindowHasNoParent(control)) {
                page.WriteString(S("\n\n\n\n"));
                page.WriteLine(S("<br /><h1>Control specification</h1><br />"));
                page.WriteLine(YString());
                page.WriteLine(YTranslate(
                    S("<p>Here we will discuss the general properties of all application controls. As a most "
                      "important rule you should note, that you can always use any question mark button or F1 key "
                      "with mouse cursor at a specified control to get detailed information about what it does and "
                      "how to use it. If the F1 key does not work, it is possible that some other application is "
                      "using it, so please try holding Ctrl, Alt, Shift or any combination.</p>"),
                    YString()));
                YList<const YHelpTypeTable::Entry*> entries;
                table.Ordered(entries);
                for (int32 i = 0; i < entries.count; ++i)
                    page.WriteString(entries[i]->html + S("\n\n\n"));
            }
            CopyFileInto(page, S("C:/GENDOCOUTRO.txt"));
            page.WriteLine(S("</body>"));
        });
    } catch (const YException& e) {
        YShowErrorMessage(control, e.Message());
    }
}

void YRequestDocumentationFile(YControl* control) {
    YFileType htm(S("HTM files"), S("htm"));
    YFileTypeFilterList types;
    // The list is given a pointer to htm, so htm is declared first and outlives both the list and
    // the dialog that uses it.
    types.Add(&htm);
    YString target;
    {
        // The block destroys the dialog before the export starts, so it is gone when the window is
        // captured; target lives outside the block to carry the path over.
        YFileDialog dialog(S("generatedocumentation"), true, YTranslate(S("Generate documentation"), YString()),
                           S("/"), &types, YFileSelector::kStandardOptions);
        if (dialog.ShowModal(control) != YModalValue::Ok)
            return;
        target = dialog.GetPath();
    }
    YGenerateDocumentation(control, target);
}
