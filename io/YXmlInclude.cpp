#include <vector>

#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"

namespace {

// The files being expanded, outermost first, to refuse an include that
// leads back to one of them.
typedef std::vector<YString> IncludeChain;

// Folds "." and ".." components so that two spellings of one file compare
// equal.
YString NormalisedPath(const YString& path) {
    const YString absolute = YFile::GetAbsolutePath(path);
    YList<YString> parts;
    const char16 slash = '/';
    absolute.Split(&slash, parts);
    std::vector<YString> kept;
    for (int32 i = 0; i < parts.count; ++i) {
        const YString& part = parts[i];
        if (part.Length() == 0 || YString::CompareBaseLetters(part, 0, YString("."), 0, 0x7FFFFFFF) == 0)
            continue;
        if (YString::CompareBaseLetters(part, 0, YString(".."), 0, 0x7FFFFFFF) == 0) {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    YString result;
    for (const YString& part : kept) {
        result.AppendText("/");
        result.Append(part);
    }
    return result.Length() > 0 ? result : YString("/");
}

YString ReadWholeFileAsUtf8(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForReading(path);
    YMemoryStream bytes;
    YStreamCopyAll(*file, bytes);
    YString text;
    text.AssignUtf8(bytes.GetBufferCopy());
    return text;
}

// Parameters whose values name other parameters multiply the text with each
// one; an expansion beyond this many characters is refused.
constexpr int32 kMaxExpandedLength = 16 * 1024 * 1024;

// Every occurrence of find (ASCII case ignored) replaced in one pass over text;
// the replacement text is not searched again.
YString ReplaceParameter(const YString& text, const YString& find, const YString& value, const YString& path) {
    std::vector<char16> out;
    const int32 length = text.Length();
    int32 from = 0;
    for (;;) {
        const int32 at = find.Length() > 0 ? text.FindNoCase(find, from) : -1;
        const int32 end = at < 0 ? length : at;
        const int32 added = at < 0 ? end - from : end - from + value.Length();
        if (int64(out.size()) + added > kMaxExpandedLength)
            throw YException(YString(),
                             YFormat::Create(YTranslate("XML include parameters expand beyond 16 MB ({0})."))
                                 .Arg(path)
                                 .GetResult(),
                             YException::kDataFailure);
        for (int32 i = from; i < end; ++i)
            out.push_back(text.CharAt(i));
        if (at < 0)
            break;
        for (int32 i = 0; i < value.Length(); ++i)
            out.push_back(value.CharAt(i));
        from = at + find.Length();
    }
    YString result;
    if (!out.empty())
        result.AppendChars(out.data(), int32(out.size()));
    return result;
}

void LoadWithIncludesInChain(YXmlItem& item, YStream& stream, const YString& base, IncludeChain& chain);

void ExpandInclude(YXmlItem& element, const YString& base, IncludeChain& chain) {
    const YString path = YFile::JoinPath(base, element.GetRequiredAttribute("src"));
    const YString identity = NormalisedPath(path);
    for (const YString& open : chain) {
        if (YString::CompareBaseLetters(open, 0, identity, 0, 0x7FFFFFFF) == 0)
            throw YException(YString(),
                             YFormat::Create(YTranslate("XML include leads back to a file being included ({0})."))
                                 .Arg(path)
                                 .GetResult(),
                             YException::kDataFailure);
    }

    YString text = ReadWholeFileAsUtf8(path);
    YXmlItemIterator params(element, "INCLUDEXMLPARAM");
    while (YXmlItem* param = params.Next()) {
        const YString name = param->GetRequiredAttribute("name");
        const YString value = param->GetRequiredAttribute("value");
        text = ReplaceParameter(text, YString::ConcatText("{{", name) + YString("}}"), value, path);
        text = ReplaceParameter(text, YString::ConcatText("{{_", name) + YString("_}}"), YString::ToLower(value), path);
    }
    YMemoryStream source;
    {
        YTextWriter writer;
        writer.Open(source, "utf-8");
        writer.Write(text);
        writer.Flush();
    }
    source.Seek(0, YStream::kBegin);

    YXmlItem included;
    chain.push_back(identity);
    LoadWithIncludesInChain(included, source, YPath::GetParent(path), chain);
    chain.pop_back();

    element.SetName(included.Name());
    element.RemoveSubItems("INCLUDEXMLPARAM");
    for (int32 i = 0; i < included.AttributeCount(); ++i) {
        const YAttribute* a = included.Attribute(i);
        element.InsertAttributeSorted(new YAttribute(a->name, a->value));
    }
    element.SortAttributes();

    // The element's own children follow the included ones.
    std::vector<YXmlItem*> own;
    while (element.ChildCount() > 0) {
        YXmlItem* child = element.Child(0);
        element.DetachSubItem(0);
        own.push_back(child);
    }
    try {
        YXmlItem copies;
        copies.CopyChildren(included, nullptr, element.Depth());
        while (copies.ChildCount() > 0) {
            YXmlItem* child = copies.Child(0);
            copies.DetachSubItem(0);
            element.AppendSubItem(child);
        }
    } catch (...) {
        for (YXmlItem* child : own)
            element.AppendSubItem(child);
        throw;
    }
    for (YXmlItem* child : own)
        element.AppendSubItem(child);
    element.RelinkChildren();
}

void LoadWithIncludesInChain(YXmlItem& item, YStream& stream, const YString& base, IncludeChain& chain) {
    item.Load(stream);
    YXmlTreeIterator walk(item);
    for (YXmlItem* current = &item; current; current = walk.Next()) {
        if (YXmlItem::CompareNames(current->Name(), "INCLUDEXML") == 0)
            ExpandInclude(*current, base, chain);
    }
}

}  // namespace

void YXmlItem::LoadWithIncludes(YStream& stream, const YString& baseFolder) {
    IncludeChain chain;
    LoadWithIncludesInChain(*this, stream, baseFolder, chain);
}

void YXmlItem::LoadFileWithIncludes(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForReading(path);
    IncludeChain chain{NormalisedPath(path)};
    LoadWithIncludesInChain(*this, *file, YPath::GetParent(path), chain);
}
