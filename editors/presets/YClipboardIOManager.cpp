/*
 * Turns a control's state element into clipboard bytes and back, and supplies the file filter,
 * messages, error box and caption buttons that the manager template in the header uses. Copying
 * goes from CopyState through StateBytes to WriteStateDocument; pasting loads the document and
 * then checks that it has a root element. The functions keep no state between calls.
 */
#include "editors/presets/YClipboardIOManager.h"

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "core/YEnumNames.h"
#include "editors/presets/YPresetButtons.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/markup/YContentData.h"
#include "io/YClipboardData.h"

namespace YClipboardIO {

const YString kUnsetType("0");

void WriteStateDocument(const YXmlItem& state, YStream& stream) {
    state.Save(stream, false, YString("utf-8"));
}

std::string StateBytes(const YXmlItem& state) {
    YMemoryStream bytes;
    WriteStateDocument(state, bytes);
    // The length is passed explicitly, so the bytes need no terminating zero.
    return std::string(reinterpret_cast<const char*>(bytes.GetBuffer().Data()), size_t(bytes.GetLength()));
}

void CopyState(const YXmlItem& state, const YString& type) {
    const std::string bytes = StateBytes(state);
    YWriteClipboardData(type, bytes.data(), int32(bytes.size()));
}

void CheckStateDocument(const YXmlItem& document) {
    // A loaded document carries its root element's name, so an empty name means that no element
    // was read.
    if (document.Name().Length() == 0)
        throw YException(YString(), YTranslate("The XML does not contain any elements."), YException::kGeneral);
}

void PasteState(YXmlItem& document, const YString& type) {
    document.LoadFromClipboard(type);
    CheckStateDocument(document);
}

std::unique_ptr<YFileTypeFilter> BuildFileFilter(const YString& description, const YString& extensions) {
    std::unique_ptr<YFileTypeFilter> filter(new YFileTypeFilter);
    filter->name = description;
    static const char16 kSemicolon = ';';
    YList<YString> pieces;
    extensions.Split(&kSemicolon, pieces);
    // Empty pieces are skipped, so "a;;b" yields two extensions.
    for (int32 i = 0; i < pieces.count; i++)
        if (pieces[i].Length() > 0)
            filter->AddExtension(pieces[i]);
    return filter;
}

YString LoadErrorText(const YString& path) {
    return YFormat::Create(YTranslate("Error loading file \"{0}\".")).Arg(path).GetResult();
}

YString SaveErrorText(const YString& path) {
    return YFormat::Create(YTranslate("Error saving file \"{0}\".")).Arg(path).GetResult();
}

}  // namespace YClipboardIO

YString YClipboardIOTitle(const YString& title, const char* fallback) {
    // Only the fallback goes through translation; a title that was given is used as it stands.
    return title.Length() > 0 ? title : YTranslate(YString(fallback));
}

namespace YClipboardIO {

void AttachButtons(YControl* panel, bool clipboard, bool file, YCaptionButton*& copy, YCaptionButton*& paste,
                   YCaptionButton*& load, YCaptionButton*& save) {
    // Follows the latest button made: save when file is set, otherwise paste, and null when
    // neither pair is wanted. References of buttons not asked for are left untouched, so they must
    // start out null, as the manager's fields do.
    YCaptionButton* last = nullptr;
    if (clipboard) {
        copy = last = YPresetButtons::Attach(panel, "copy", YStdIcon::ClipboardCopy, YString(), YString());
        paste = last = YPresetButtons::Attach(panel, "paste", YStdIcon::ClipboardPaste, YString(), YString());
    }
    if (file) {
        load = last = YPresetButtons::Attach(panel, "load", YStdIcon::Load, YString(), YString());
        save = last = YPresetButtons::Attach(panel, "save", YStdIcon::Save, YString(), YString());
    }
    if (last != nullptr)
        last->SetFlag4(true);
}

void ShowError(const YString& message) {
    YSharedContent* content = YMessageBox::CreateTextContent(message, false);
    // The content is released on both ways out, and the rethrow passes the same exception on to
    // the caller.
    try {
        YMessageBox::Error(content, nullptr, YString());
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
}

}  // namespace YClipboardIO
