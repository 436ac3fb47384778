/*
 * Reads and writes translations in two forms, a little-endian binary file and an XML definition
 * document, and installs the result as the current translation table. The binary readers go
 * strictly forwards through a stream, so fields whose values are not needed still have to be
 * consumed. Writing turns definition documents into the same binary layout, gathering the blocks
 * in memory because their sizes come before them. The module's loaders fill a fresh table and swap
 * it in once reading has succeeded, so a failed load keeps the earlier language and table.
 */
#include "app/YTranslationFile.h"

#include <memory>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YListSort.h"
#include "core/YLocale.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YStream.h"
#include "io/YXmlItem.h"

namespace {

// Builds the value from single bytes, low byte first, so the result does not depend on the
// processor's byte order: the bytes 10 02 00 00 (hex) give 0x210. A short read throws instead of
// returning a partial value.
uint32 ReadWord(YStream& stream) {
    uint8 bytes[4];
    if (stream.Read(bytes, 4) != 4)
        YStream::ThrowReadError();
    // Each byte is widened before its shift; left as a promoted int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24;
}

uint8 ReadByte(YStream& stream) {
    uint8 byte;
    if (stream.Read(&byte, 1) != 1)
        YStream::ThrowReadError();
    return byte;
}

void WriteWord(YStream& stream, uint32 value) {
    const uint8 bytes[4] = {uint8(value), uint8(value >> 8), uint8(value >> 16), uint8(value >> 24)};
    stream.Write(bytes, 4);
}

// A block of count bytes read whole into a memory stream. The count comes
// from the file, so it is checked against the data before any allocation
// of that size: reading in pieces stops at the real end.
void ReadBlock(YStream& stream, uint32 count, YMemoryStream& block) {
    uint8 piece[4096];
    uint32 left = count;
    while (left > 0) {
        // The last piece is the shorter one: a count of 5000 is read as 4096 bytes and then 904.
        const int32 want = left < sizeof(piece) ? int32(left) : int32(sizeof(piece));
        const int32 got = stream.Read(piece, want);
        if (got != want)
            YStream::ThrowReadError();
        block.Write(piece, got);
        left -= uint32(got);
    }
    // Writing left the position behind the last byte, and ReadItems parses the block from its
    // start.
    YStream::Rewind(block);
}

// Skips count bytes by reading them: the source may be any stream.
void SkipBytes(YStream& stream, uint32 count) {
    uint8 piece[4096];
    uint32 left = count;
    while (left > 0) {
        const int32 want = left < sizeof(piece) ? int32(left) : int32(sizeof(piece));
        const int32 got = stream.Read(piece, want);
        if (got != want)
            YStream::ThrowReadError();
        left -= uint32(got);
    }
}

YString LanguageCode(int32 language) { return YLocale::GetLanguageCode(YLocale::Language(language)); }

// Callers treat a result of zero or less as an unknown code.
int32 LanguageFromCode(const YString& code) { return int32(YLocale::LanguageFromCode(code)); }

bool SameText(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0; }

// The children of item whose name is name, in document order.
YXmlItem::ItemPointers ChildrenNamed(const YXmlItem& item, const char* name) {
    YXmlItem::ItemPointers out;
    item.CollectSubItems(YString::FromText(name), out);
    return out;
}

// Where the module's binary translation data comes from: the built-in
// image, else the file beside the module (and, for the language list, the
// one in the bundle's resources). Throws "No translation file available.".
class TranslationSource {
public:
    // stream_ points either at the module's own data, which this object does not own, or at file_,
    // which it does. The object must therefore outlive every use of Stream().
    TranslationSource(YModule& module, bool tryResources) : stream_(nullptr) {
        if (module.TranslationData().GetSize() > 0) {
            stream_ = &module.TranslationData();
            // The built-in data is one stream shared by successive loads, and an earlier reader
            // may have left its position anywhere.
            YStream::Rewind(*stream_);
            return;
        }
        YString path = YSetFileExtension(module.Path(), YString::FromText("ytr"));
        if (!YFile::Exists(path) && tryResources) {
            // Here the module's path serves as a directory, the bundle itself, and the same file
            // name is looked for inside it.
            YString resources = YFile::JoinPath(module.Path(), YString::FromText("Contents/Resources"));
            path = YFile::JoinPath(resources, YExtractFileName(path));
        }
        // Tested again because the fallback above may have replaced the path.
        if (!YFile::Exists(path))
            throw YException(YString(), YTranslate(YString::FromText("No translation file available.")),
                             YException::kGeneral);
        file_.reset(new YFileStream(path, YFileStream::kRead));
        stream_ = file_.get();
    }
    YStream& Stream() { return *stream_; }

private:
    YStream* stream_;
    std::unique_ptr<YFileStream> file_;
};

void InstallTable(std::unique_ptr<YTranslationTable>& table) {
    // Installing deletes the table it replaces.
    YTranslationTable* previous = YTranslationTable::Current();
    if (previous != nullptr)
        previous->Clear();
    // Ownership passes on with release(), so the caller's pointer is null afterwards and its
    // destructor leaves the installed table alone.
    YTranslationTable::Install(table.release());
}

}  // namespace

void YTranslationFile::ReadLanguages(YStream& stream, YList<int32>& languages) {
    ReadWord(stream);
    const uint32 count = ReadWord(stream);
    for (uint32 i = 0; i < count; ++i) {
        // The two letters are widened to 16-bit characters; the third element stays 0 and ends the
        // string.
        char16 code[3] = {char16(ReadByte(stream)), 0, 0};
        code[1] = char16(ReadByte(stream));
        // The block size is of no use here, but it must be consumed to reach the next entry.
        ReadWord(stream);
        const int32 language = LanguageFromCode(YString::FromWide(code));
        languages.Add(language > 0 ? language : 0);
    }
}

// Works in two stages. The language table gives the size of the wanted block and the number of
// bytes in the blocks before it; then the shared source texts and that block are read side by
// side, the n-th translation belonging to the n-th source.
void YTranslationFile::ReadItems(YTranslationTable& table, int32 language, YStream& stream) {
    ReadWord(stream);
    const uint32 count = ReadWord(stream);
    const YString code = LanguageCode(language);
    // 64 bits wide, because several 32-bit block sizes can add up to more than 32 bits hold.
    uint64 skip = 0;
    uint32 size = 0;
    bool found = false;
    for (uint32 i = 0; i < count; ++i) {
        const uint8 first = ReadByte(stream);
        const uint8 second = ReadByte(stream);
        const uint32 blockSize = ReadWord(stream);
        // The loop goes on after a match so that the stream ends up behind the table. Of two
        // entries with the same code, the first is used.
        if (found)
            continue;
        // The length test comes first so that both letters exist. The comparison is exact,
        // including upper and lower case.
        if (code.Length() == 2 && first == code[0] && second == code[1]) {
            found = true;
            size = blockSize;
        } else {
            // With the blocks de 100, fr 250 and es 80 bytes long, looking for es ends with skip
            // at 350 and size at 80.
            skip += blockSize;
        }
    }
    if (!found || size == 0)
        return;
    const uint32 items = ReadWord(stream);
    const uint32 sourceSize = ReadWord(stream);
    // The source texts precede the blocks in the stream but are needed alternately with the
    // translations, so they are held in memory while the stream moves on.
    YMemoryStream sources;
    ReadBlock(stream, sourceSize, sources);
    while (skip > 0) {
        // SkipBytes takes a 32-bit count, so a longer distance is split: 0x50000000 becomes
        // 0x40000000 and then 0x10000000.
        const uint32 piece = skip > 0x40000000u ? 0x40000000u : uint32(skip);
        SkipBytes(stream, piece);
        skip -= piece;
    }
    YMemoryStream translations;
    ReadBlock(stream, size, translations);
    for (uint32 i = 0; i < items; ++i) {
        // Owned here until it is complete, since each of the three reads may throw; an entry that
        // is not added is deleted at the end of its turn.
        std::unique_ptr<YTranslationKey> entry(new YTranslationKey);
        YStream::ReadString16(entry->text, sources);
        YStream::ReadString16(entry->context, sources);
        YStream::ReadString16(entry->translation, translations);
        if (entry->translation.Length() > 0)
            table.Add(entry.release());
    }
}

// Works in three steps: choose the languages, fill one block of translations for each, then write
// out. Nothing reaches out before all blocks are complete, as the table at the start states their
// sizes.
void YTranslationFile::Write(const YList<YXmlItem*>& definitions, YStream& out) {
    struct Kept {
        YString code;
        YMemoryStream block;
    };
    YList<Kept, YItemType::Owned> kept;
    // Without documents both lists stay empty and the output is four zero words, which ReadItems
    // accepts as a file without languages.
    if (definitions.count > 0) {
        const YXmlItem* languages = definitions[0]->GetRequiredSubItem(YString::FromText("languages"));
        for (YXmlItem* element : ChildrenNamed(*languages, "language")) {
            const YString code = element->GetRequiredAttribute(YString::FromText("code"));
            if (LanguageFromCode(code) <= 0)
                continue;
            bool used = false;
            // The break below leaves just the inner loop; the test of used ends the outer one. A
            // language listed in the first document counts as used when any of the documents
            // translates an item into it.
            for (int32 d = 0; d < definitions.count && !used; ++d) {
                const YXmlItem* items = definitions[d]->GetRequiredSubItem(YString::FromText("items"));
                for (YXmlItem* item : ChildrenNamed(*items, "item")) {
                    if (item->GetAttribute(code, YString()).Length() > 0) {
                        used = true;
                        break;
                    }
                }
            }
            if (used) {
                Kept* entry = new Kept;
                entry->code = code;
                kept.Add(entry);
            }
        }
    }
    YMemoryStream sources;
    uint32 itemCount = 0;
    for (int32 d = 0; d < definitions.count; ++d) {
        const YXmlItem* items = definitions[d]->GetRequiredSubItem(YString::FromText("items"));
        for (YXmlItem* item : ChildrenNamed(*items, "item")) {
            bool any = false;
            // The presence of the attribute decides, not its text: an item whose attribute is
            // empty is still written, and ReadItems drops the empty translation later.
            for (int32 k = 0; k < kept.count && !any; ++k)
                any = item->HasAttribute(kept[k]->code);
            if (!any)
                continue;
            YStream::WriteString16(item->GetRequiredAttribute(YString::FromText("original")), sources);
            YStream::WriteString16(item->GetAttribute(YString::FromText("info"), YString()), sources);
            // Every block gets one text for each item, an empty one where the attribute is
            // missing. With de and fr kept, an item that has just de adds its text to the first
            // block and an empty text to the second, so positions stay aligned.
            for (int32 k = 0; k < kept.count; ++k)
                YStream::WriteString16(item->GetAttribute(kept[k]->code, YString()), kept[k]->block);
            ++itemCount;
        }
    }
    WriteWord(out, 0);
    WriteWord(out, uint32(kept.count));
    for (int32 k = 0; k < kept.count; ++k) {
        // The code's letters as written in the document's low bytes.
        const uint8 letters[2] = {uint8(kept[k]->code[0]), uint8(kept[k]->code[1])};
        out.Write(letters, 2);
        WriteWord(out, uint32(kept[k]->block.GetSize()));
    }
    WriteWord(out, itemCount);
    WriteWord(out, uint32(sources.GetSize()));
    YStream::Rewind(sources);
    YStreamCopyAll(sources, out);
    for (int32 k = 0; k < kept.count; ++k) {
        YStream::Rewind(kept[k]->block);
        YStreamCopyAll(kept[k]->block, out);
    }
}

void YTranslationLoadXml(YTranslationTable& table, int32 language, const YXmlItem& definition) {
    const YString code = LanguageCode(language);
    const YXmlItem* languages = definition.GetRequiredSubItem(YString::FromText("languages"));
    bool listed = false;
    for (YXmlItem* element : ChildrenNamed(*languages, "language")) {
        // Letter case is ignored here, so a document may list "DE" for de.
        if (SameText(element->GetRequiredAttribute(YString::FromText("code")), code)) {
            listed = true;
            break;
        }
    }
    if (!listed)
        return;
    const YXmlItem* items = definition.GetRequiredSubItem(YString::FromText("items"));
    for (YXmlItem* item : ChildrenNamed(*items, "item")) {
        // Once the language is listed, each item has to carry its attribute; an untranslated item
        // leaves it empty and is passed over.
        YString translation = item->GetRequiredAttribute(code);
        if (translation.Length() == 0)
            continue;
        std::unique_ptr<YTranslationKey> entry(new YTranslationKey);
        entry->text = item->GetRequiredAttribute(YString::FromText("original"));
        entry->context = item->GetAttribute(YString::FromText("info"), YString());
        entry->translation = translation;
        table.Add(entry.release());
    }
}

// Unknown codes are left out, whereas ReadLanguages appends 0 for them, so positions here need not
// match those in the document.
void YLanguageList::ReadXml(const YXmlItem& definition, YList<int32>& languages) {
    const YXmlItem* list = definition.GetRequiredSubItem(YString::FromText("languages"));
    for (YXmlItem* element : ChildrenNamed(*list, "language")) {
        const int32 language = LanguageFromCode(element->GetRequiredAttribute(YString::FromText("code")));
        if (language > 0)
            languages.Add(language);
    }
}

// --- The module's loaders --------------------------------------------------------

void YModule::LoadTranslation(int32 language) {
    std::unique_ptr<YTranslationTable> table(new YTranslationTable);
    try {
        // The resources folder is not searched for a load, just the built-in data and the file
        // beside the module.
        TranslationSource source(*this, false);
        YTranslationFile::ReadItems(*table, language, source.Stream());
    } catch (const YException&) {
        // The installed table and the language stay as they were.
        table->Clear();
        return;
    }
    // Reached even when the data lacks the language: ReadItems does not throw for that, so the
    // language changes and an empty table is installed.
    language_ = language;
    InstallTable(table);
}

// The default language is appended before anything can fail, so the caller gets at least that one.
void YModule::GetTranslationLanguages(YList<int32>& languages) {
    languages.Add(kDefaultLanguage);
    try {
        TranslationSource source(*this, true);
        YTranslationFile::ReadLanguages(source.Stream(), languages);
    } catch (const YException&) {
        // A missing file leaves the default language alone in the addition; a table cut short
        // leaves the languages read so far, unsorted.
        return;
    }
    if (languages.count > 1) {
        // Sorts the whole list, including whatever the caller had in it, by the languages'
        // enumeration names. The default language may therefore move from the front.
        languages.Sort(0, languages.count - 1, [](int32 a, int32 b) {
            return YString::CompareNoCase(YEnumName(YLocale::Language(a)), 0, YEnumName(YLocale::Language(b)), 0,
                                          0x7FFFFFFF);
        });
    }
}

// Unlike LoadTranslation, this passes the error on to the caller. The language and the installed
// table are changed only after the document has been read without an exception.
void YModule::LoadTranslationXml(const YXmlItem& definition, int32 language) {
    std::unique_ptr<YTranslationTable> table(new YTranslationTable);
    try {
        YTranslationLoadXml(*table, language, definition);
    } catch (const YException&) {
        table->Clear();
        throw;
    }
    language_ = language;
    InstallTable(table);
}

// Keeps the order of the document behind the default language, without the sorting done for binary
// data.
void YModule::GetTranslationLanguagesXml(const YXmlItem& definition, YList<int32>& languages) {
    languages.Add(kDefaultLanguage);
    YLanguageList::ReadXml(definition, languages);
}
