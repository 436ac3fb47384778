#include "editors/presets/YClipboardIOManager.h"

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YClipboardData.h"

namespace YClipboardIO {

const YString kUnsetType("0");

void WriteStateDocument(const YXmlItem& state, YStream& stream) {
    state.Save(stream, false, YString("utf-8"));
}

std::string StateBytes(const YXmlItem& state) {
    YMemoryStream bytes;
    WriteStateDocument(state, bytes);
    return std::string(reinterpret_cast<const char*>(bytes.GetBuffer().Data()), size_t(bytes.GetLength()));
}

void CopyState(const YXmlItem& state, const YString& type) {
    const std::string bytes = StateBytes(state);
    YWriteClipboardData(type, bytes.data(), int32(bytes.size()));
}

void CheckStateDocument(const YXmlItem& document) {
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
    return title.Length() > 0 ? title : YTranslate(YString(fallback));
}
