#pragma once

#include <utility>
#include <vector>

#include "app/YLargeResourceLibrary.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "tools/YUpdateSigning.h"

class YStream;
class YXmlItem;

// Turns a setup definition and its source files into a setup definition
// library ("setup.dat"), an update package or an update index.
//
// In the definition, an item (any but the root) that carries "source" gets
// that file as its entry; one that carries "fill" gets "fillsize" generated
// bytes (seeded by the "fill" text) instead. Both attributes are build
// instructions and do not reach the written index. Every "file" item with an
// entry also gets "md5": the MD5 of its bytes, 32 upper-case hexadecimal
// digits. "${name}" in any attribute value or element text is replaced by the
// variable's value.
namespace YSetupDatBuilder {

struct Options {
    // Flags of the library trailer: plain 0; zlib kEntriesCompressed |
    // kIndexCompressed; bzip2 all three.
    uint32 flags = YLargeResourceLibrary::kEntriesCompressed | YLargeResourceLibrary::kIndexCompressed;
    // Folders searched in order for each "source" (a relative path).
    std::vector<YString> sourceFolders;
    // Name (without "${" and "}") and value.
    std::vector<std::pair<YString, YString>> variables;
    // Days an update index is valid from its writing (BuildUpdateIndex).
    int32 validDays = YUpdateSigning::kDefaultValidDays;
};

// Replaces "${name}" throughout the tree. An unknown name or an unclosed
// "${" throws, naming it.
void SubstituteVariables(YXmlItem& root, const Options& options);

// The generated content of a "fill" item: size bytes that depend only on
// the seed text.
YStream* NewFillStream(const YString& seed, int64 size);

// Throws, naming it, where the definition's root names a maker's key
// ("updatekey") that is no key: 64 hexadecimal digits of an Ed25519 public
// key.
void CheckMakerKey(YXmlItem& definition);

// Throws, naming it, where the definition's root names a release ("time")
// that is no time of the form YYYY-MM-DD HH:MM:SS (YDateTime::ReadExact).
void CheckReleaseTime(YXmlItem& definition);

// Writes the library of the definition to out (refusing a malformed
// "updatekey" or "time" first, CheckMakerKey, CheckReleaseTime). The definition is changed:
// variables replaced, "md5", "filestart" and "filesize" added, "source",
// "fill" and "fillsize" removed.
void Build(YXmlItem& definition, YStream& out, const Options& options);

// Loads the definition file and writes its library to outputPath, which is
// replaced only once the library is complete.
void BuildFile(const YString& definitionPath, const YString& outputPath, const Options& options);

// Writes the checksum file path + ".md5": the file's MD5 as 32 upper-case
// hexadecimal digits and a line feed (33 bytes). Returns the digits.
YString WriteChecksumFile(const YString& path);

// Builds an update index. The index definition's root holds "update"
// elements with the attributes of the served index; one that carries
// "definition" (a package definition, relative to the index definition's
// folder) gets its package built into outputFolder under its "filename".
// With "size" given the package is written plain and padded to exactly that
// many bytes through the one "file" item of its definition whose "fill" has
// no "fillsize"; without it the package is written with the options' flags
// and "size" becomes its length. Every entry's file (built or already in
// outputFolder) is then bound into the index with the root's validity
// (YUpdateSigning::BindIndex: "size", "sha256", "signed", "expires"; the
// root names the "product"), and the index (without "definition") is
// written to indexPath, ready to be signed.
void BuildUpdateIndex(const YString& indexDefinitionPath, const YString& outputFolder, const YString& indexPath,
                      const Options& options);

}  // namespace YSetupDatBuilder
