/*
 * Build takes a definition tree through variable replacement, root checks and hashing, then hands
 * it to the library writer, which gets its entry streams from Resolver. BuildFile does this once
 * for a file; BuildUpdateIndex does it for the updates that name a package definition, then has
 * the finished files bound into the index. Packages of a given size go through BuildPadded, which
 * builds in memory until the length fits. Entries are opened once for hashing and again for
 * writing, so source files must not change during a build.
 */
#include "tools/YSetupDatBuilder.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "crypto/YHashStream.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YSHA256.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"
#include "tools/YToolText.h"

namespace YSetupDatBuilder {

namespace {

using YToolText::Text;
using YToolText::Utf8;

[[noreturn]] void Fail(const std::string& message) {
    throw YException(YString(), Text(message), YException::kGeneral);
}

const YString kSource("source");
const YString kFill("fill");
const YString kFillSize("fillsize");
const YString kMd5("md5");

// Works from left to right in one pass and does not search inserted values again, so a "${" inside
// a value stays. With x set to 1, "a${x}b" finds open at 1 and close at 4, takes the name "x",
// goes on at 5 and gives "a1b".
std::string Substitute(const std::string& in, const Options& options) {
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = in.find("${", at);
        if (open == std::string::npos) break;
        const size_t close = in.find('}', open + 2);
        if (close == std::string::npos) Fail("Unclosed variable in \"" + in + "\".");
        const std::string name = in.substr(open + 2, close - open - 2);
        const std::pair<YString, YString>* found = nullptr;
        // The loop does not stop at a match, so of two variables with the same name the later one
        // counts.
        for (const auto& variable : options.variables)
            if (Utf8(variable.first) == name) found = &variable;
        if (found == nullptr) Fail("Unknown variable \"" + name + "\" in the definition.");
        out += in.substr(at, open - at);
        out += Utf8(found->second);
        at = close + 1;
    }
    return out + in.substr(at);
}

// Bytes from a 64-bit xorshift generator seeded by the FNV-1a hash of the
// seed text: stable across builds and machines.
class FillStream : public YStream {
public:
    FillStream(const std::string& seed, int64 size) : size_(size) {
        uint64 h = 1469598103934665603ull;
        for (unsigned char c : seed) h = (h ^ c) * 1099511628211ull;
        // Zero must not be the state: the shifts and xors in Read would keep it at zero and
        // deliver nothing but zero bytes.
        state_ = h == 0 ? 1 : h;
    }
    int32 Read(void* data, int32 count) override {
        int32 n = 0;
        uint8* out = static_cast<uint8*>(data);
        while (n < count && position_ < size_) {
            // A new word is made at positions 0, 8, 16 and so on, and its bytes are handed out
            // lowest first, however the reads are split. Position 10 gives bits 16 to 23 of the
            // second word.
            if (position_ % 8 == 0) {
                state_ ^= state_ << 13;
                state_ ^= state_ >> 7;
                state_ ^= state_ << 17;
            }
            out[n++] = uint8(state_ >> (8 * (position_ % 8)));
            ++position_;
        }
        return n;
    }
    int64 GetPosition() override { return position_; }
    int64 GetSize() override { return size_; }
    bool IsOpen() override { return true; }

private:
    int64 size_;
    int64 position_ = 0;
    uint64 state_;
};

// The count must reach the end of the text, so "12x" is refused: 2 characters of 3 are a number.
// Zero is allowed and gives an empty entry.
int64 FillSize(YXmlItem& item) {
    int32 count = 0;
    const YString text = item.GetRequiredAttribute(kFillSize);
    const int64 size = YString::ToInt64(text, 10, &count);
    if (count != text.Length() || size < 0) Fail("Invalid \"fillsize\" \"" + Utf8(text) + "\".");
    return size;
}

// The stream of an item's entry, or none.
YStream* OpenEntry(YXmlItem& item, const Options& options) {
    if (item.Parent() == nullptr) return nullptr;
    if (item.HasAttribute(kFill)) return NewFillStream(item.GetAttribute(kFill, YString()), FillSize(item));
    if (!item.HasAttribute(kSource)) return nullptr;
    const YString source = item.GetAttribute(kSource, YString());
    for (const YString& folder : options.sourceFolders) {
        const YString path = YFile::JoinPath(folder, source);
        if (YFile::Exists(path)) return new YFileStream(path, YFileStream::kRead);
    }
    Fail("Source file \"" + Utf8(source) + "\" was not found.");
}

class Resolver : public YLargeResourceLibrary::ItemResolver {
public:
    explicit Resolver(const Options& options) : options_(options) {}
    YStream* Resolve(const YString&, YXmlItem& item) override {
        // The stream is opened before the attributes are removed, because OpenEntry reads them.
        YStream* stream = OpenEntry(item, options_);
        item.RemoveAttribute(kSource);
        item.RemoveAttribute(kFill);
        item.RemoveAttribute(kFillSize);
        return stream;
    }

private:
    const Options& options_;
};

// Needs "source", "fill" and "fillsize" still in place to open the entries. Items with other names
// get no checksum, but their children are still visited.
void AddChecksums(YXmlItem& item, const Options& options) {
    if (YXmlItem::CompareNames(item.Name(), YString("file")) == 0) {
        std::unique_ptr<YStream> entry(OpenEntry(item, options));
        if (entry) {
            YMD5Stream md5(0);
            YStreamCopyAll(*entry, md5);
            md5.Finish();
            item.SetAttribute(kMd5, YMD5StreamHex(md5));
        }
    }
    for (int32 i = 0; i < item.ChildCount(); ++i) AddChecksums(*item.Child(i), options);
}

void SubstituteIn(YXmlItem& item, const Options& options) {
    item.SetText(Text(Substitute(Utf8(item.Text()), options)));
    for (int32 i = 0; i < item.AttributeCount(); ++i) {
        YAttribute& attribute = *item.Attribute(i);
        attribute.value = Text(Substitute(Utf8(attribute.value), options));
    }
    for (int32 i = 0; i < item.ChildCount(); ++i) SubstituteIn(*item.Child(i), options);
}

// The one "file" item whose "fill" has no "fillsize": the padding.
YXmlItem* FindPadding(YXmlItem& item) {
    YXmlItem* found = nullptr;
    if (YXmlItem::CompareNames(item.Name(), YString("file")) == 0 && item.HasAttribute(kFill) &&
        !item.HasAttribute(kFillSize))
        found = &item;
    for (int32 i = 0; i < item.ChildCount(); ++i) {
        YXmlItem* inner = FindPadding(*item.Child(i));
        if (inner != nullptr) {
            if (found != nullptr) Fail("A sized package has more than one padding item.");
            found = inner;
        }
    }
    return found;
}

// Each round builds the package in memory and corrects the padding by the difference. Say 10000
// bytes are wanted and padding 0 gives 1200: the next try is 8800. If "filesize" thereby grows
// from one digit to four, the result is 10003, and 8797 then fits. The output file is touched only
// on an exact match.
int64 BuildPadded(const YXmlItem& definition, const YString& outputPath, int64 wanted, const Options& options) {
    Options plain = options;
    // Compressed, the size would not grow byte for byte with the padding, and the correction below
    // would miss.
    plain.flags = 0;
    // Without padding bytes the library has a fixed part; the padding's
    // length then only changes the digits of its "filesize" and "md5".
    int64 padding = 0;
    // Where the number of digits changes, two lengths can alternate, one too short and one too
    // long, so the tries are limited.
    for (int attempt = 0; attempt < 16; ++attempt) {
        YXmlItem copy;
        // Build changes the tree it gets and removes "fillsize", so each round needs a fresh copy.
        copy.Assign(definition);
        YXmlItem* pad = FindPadding(copy);
        if (pad == nullptr) Fail("A sized package needs one \"file\" item with \"fill\" and no \"fillsize\".");
        pad->SetAttribute(kFillSize, YString::FromInt64(padding, 10, 0, u' '));
        YMemoryStream out;
        Build(copy, out, plain);
        const int64 size = out.GetSize();
        if (size == wanted) {
            YLibraryInternals::ReplaceFileWith(outputPath, [&](YStream& file) {
                out.Seek(0, YStream::kBegin);
                YStreamCopyAll(out, file);
            });
            return size;
        }
        padding += wanted - size;
        if (padding < 0) Fail("The package does not fit into " + std::to_string(wanted) + " bytes.");
    }
    Fail("The package could not be padded to " + std::to_string(wanted) + " bytes.");
}

}  // namespace

void SubstituteVariables(YXmlItem& root, const Options& options) { SubstituteIn(root, options); }

YStream* NewFillStream(const YString& seed, int64 size) { return new FillStream(Utf8(seed), size); }

// A definition without "updatekey" passes. Both failures throw; the second parse only decides
// which message fits.
void CheckMakerKey(YXmlItem& definition) {
    const YString name("updatekey");
    if (!definition.HasAttribute(name)) return;
    const YString text = definition.GetAttribute(name, YString());
    std::string key;
    if (YEd25519::KeyFromText(text, &key)) return;
    // Sixty-four digits that name no key name one of small order.
    if (YSHA256::BytesFromHex(text, YEd25519::kKeySize, &key))
        Fail("The definition's \"updatekey\" \"" + Utf8(text) + "\" is a key " + Utf8(YEd25519::NoKeyWords(text)) +
             ". Name the maker's Ed25519 public key (the public key file that \"ysign key\" made).");
    Fail("The definition's \"updatekey\" \"" + Utf8(text) +
         "\" is no key: it must be the 64 hexadecimal digits of the maker's Ed25519 public key (the public key "
         "file that \"ysign key\" made).");
}

void CheckReleaseTime(YXmlItem& definition) {
    if (!definition.HasAttribute(YString("time"))) return;
    // This call takes no name and relies on the HasAttribute lookup just before it, so no other
    // lookup on the item may come between.
    const YString text = definition.GetCachedAttribute();
    YDateTime time;
    if (!YDateTime::ReadExact(text, &time))
        Fail("The definition's release \"time\" \"" + Utf8(text) +
             "\" is not of the form YYYY-MM-DD HH:MM:SS (UTC), the one the installers read: they could show no "
             "release newer than it, so one with administrator rights refuses it.");
}

// Variables go first, so that the checks and file lookups see final values. Hashing precedes
// writing, because Resolver removes the attributes that hashing needs and "md5" must be in the
// tree when it is written.
void Build(YXmlItem& definition, YStream& out, const Options& options) {
    SubstituteVariables(definition, options);
    CheckMakerKey(definition);
    CheckReleaseTime(definition);
    AddChecksums(definition, options);
    Resolver resolver(options);
    YLargeResourceLibrary::Write(YString(), definition, out, resolver, options.flags);
}

void BuildFile(const YString& definitionPath, const YString& outputPath, const Options& options) {
    YXmlItem definition;
    definition.LoadFile(definitionPath);
    YLibraryInternals::ReplaceFileWith(outputPath, [&](YStream& out) { Build(definition, out, options); });
}

YString WriteChecksumFile(const YString& path) {
    YMD5Stream md5(0);
    {
        YFileStream file(path, YFileStream::kRead);
        YStreamCopyAll(file, md5);
    }
    md5.Finish();
    const YString digits = YMD5StreamHex(md5);
    YString checksumPath = path;
    checksumPath.AppendText(".md5");
    YLibraryInternals::ReplaceFileWith(checksumPath, [&](YStream& out) { out.WriteLine(digits); });
    return digits;
}

// Entries without "definition" are skipped in the loop, so their files must already be in
// outputFolder when BindIndex reads them. The index is saved last: after a failure, packages built
// so far remain, but indexPath is not written.
void BuildUpdateIndex(const YString& indexDefinitionPath, const YString& outputFolder, const YString& indexPath,
                      const Options& options) {
    YXmlItem index;
    index.LoadFile(indexDefinitionPath);
    SubstituteVariables(index, options);
    const YString folder = YPath::GetParent(indexDefinitionPath);
    const YString definitionKey("definition");
    for (int32 i = 0; i < index.ChildCount(); ++i) {
        YXmlItem& update = *index.Child(i);
        if (YXmlItem::CompareNames(update.Name(), YString("update")) != 0 || !update.HasAttribute(definitionKey))
            continue;
        YXmlItem package;
        package.LoadFile(YFile::JoinPath(folder, update.GetAttribute(definitionKey, YString())));
        const YString fileName = update.GetRequiredAttribute(YString("filename"));
        const std::string name = Utf8(fileName);
        // The name is joined to outputFolder, so "a/b" or ".." would lead out of that folder's own
        // files.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            Fail("Update file name \"" + name + "\" is not a plain name.");
        const YString outputPath = YFile::JoinPath(outputFolder, fileName);
        int64 size = 0;
        if (update.HasAttribute(YString("size"))) {
            int32 count = 0;
            const YString text = update.GetAttribute(YString("size"), YString());
            const int64 wanted = YString::ToInt64(text, 10, &count);
            if (count != text.Length() || wanted <= 0) Fail("Invalid update size \"" + Utf8(text) + "\".");
            size = BuildPadded(package, outputPath, wanted, options);
        } else {
            YLibraryInternals::ReplaceFileWith(outputPath, [&](YStream& out) { Build(package, out, options); });
            // The length is taken from the finished file, as compression makes it unknown
            // beforehand.
            YFileStream written(outputPath, YFileStream::kRead);
            size = written.GetSize();
        }
        update.SetAttribute(YString("size"), YString::FromInt64(size, 10, 0, u' '));
        update.RemoveAttribute(definitionKey);
    }
    YUpdateSigning::BindIndex(index, outputFolder, options.validDays);
    index.SaveFile(indexPath, false, YString("utf-8"));
}

}  // namespace YSetupDatBuilder
