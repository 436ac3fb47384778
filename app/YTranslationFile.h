#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "core/YTypes.h"

class YStream;
class YXmlItem;

// The binary translation file ("ytr"), little-endian:
//   uint32 0; uint32 L; L x {uint8 letter, uint8 letter, uint32 block size};
//   uint32 K; uint32 F; F bytes: K x {source text, context text};
//   L blocks of K translations each, in the order of the language table.
// Texts are a 16-bit byte count and UTF-8 bytes.
class YTranslationFile {
public:
    YTranslationFile() = delete;

    // Appends the language of each entry of the file's language table (0
    // for an unknown code). Short data throws the read error after the
    // languages read so far were appended.
    static void ReadLanguages(YStream& stream, YList<int32>& languages);
    // Fills table with the non-empty translations of language. A language
    // the file lacks, or whose block is empty, leaves the table empty.
    static void ReadItems(YTranslationTable& table, int32 language, YStream& stream);
    // Writes one file from definition documents (see YTranslationLoadXml
    // for their form): the languages of the first document that have at
    // least one translation, and the items that have an attribute for one
    // of them.
    static void Write(const YList<YXmlItem*>& definitions, YStream& out);
};

// Fills table with the translations of language from a translation
// definition document: "languages" of "language" elements with a "code",
// "items" of "item" elements with "original", optional "info" and one
// attribute per language code. Missing elements or attributes throw.
void YTranslationLoadXml(YTranslationTable& table, int32 language, const YXmlItem& definition);

class YLanguageList {
public:
    YLanguageList() = delete;
    // Appends the known languages of the document in its order.
    static void ReadXml(const YXmlItem& definition, YList<int32>& languages);
};
