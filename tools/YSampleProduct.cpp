/*
 * Produces what the sample product needs to be built, updated and downloaded: a key pair, a
 * payload folder, signed updates and the setup data file with its checksum. MakeKeyPair has to run
 * first, because DefaultOptions reads the public key and both signing functions read the secret
 * one. WritePayload fills the folder that is then handed to DefaultOptions as a source folder, and
 * Build takes the resulting options, which SetVariable can adjust in between. WriteWrongChecksum
 * serves the case of a checksum that must not match.
 */
#include "tools/YSampleProduct.h"

#include <cstring>
#include <string>

#include "core/YColor.h"
#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "core/YPathText.h"
#include "gfx/bitmap/YBitmap.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"
#include "tools/YToolText.h"
#include "tools/YUpdateSigning.h"

namespace YSampleProduct {

namespace {

using YToolText::Text;
using YToolText::Utf8;

void WriteBytes(const YString& path, const std::string& bytes) {
    YLibraryInternals::ReplaceFileWith(path, [&](YStream& out) { out.Write(bytes.data(), int32(bytes.size())); });
}

// The licence as the licence page shows it: 8-bit text, CRLF line ends and
// one byte above 127 (the copyright sign of Latin-1).
const char kLicence[] =
    "Sample Product licence\r\n"
    "\r\n"
    "Sample Product is a sample: it exists to be installed, updated and\r\n"
    "removed again. You may install it, try it and remove it as often as\r\n"
    "you like.\r\n"
    "\r\n"
    "Copyright \xA9 2026 the makers of Sample Product.\r\n";

// Gives the same licence as UTF-8 behind a byte order mark. Each Latin-1 byte from 0x80 up becomes
// two bytes: 0xA9 turns into 0xC0 | 2 = 0xC2 and 0x80 | 0x29 = 0xA9. The cast to unsigned char
// matters where char is signed, since 0xA9 would be negative there and pass as ASCII.
std::string Utf8Licence() {
    std::string out = "\xEF\xBB\xBF";
    for (const char* p = kLicence; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The cd runs inside a command substitution, so the script finds its own folder without changing
// the directory it works in.
const char kProgram[] =
    "#!/bin/sh\n"
    "# Sample Product: says that it ran, and where. With SAMPLE_MARKER set it\n"
    "# also appends a line to that file.\n"
    "here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
    "echo \"Sample Product ran in $here\"\n"
    "if [ -n \"$SAMPLE_MARKER\" ]; then\n"
    "    echo \"Sample Product ran $*\" >> \"$SAMPLE_MARKER\"\n"
    "fi\n";

// A picture of two blended colours with a darker frame.
void WritePicture(const YString& path, int32 width, int32 height, YColor from, YColor to, bool horizontal) {
    // The blend divides by the size along its axis less one, so that size must be at least 2. The
    // product comes before the integer division to keep precision: for a width of 480, red from
    // 228 to 120 at x = 239 is 228 + (-108 * 239) / 479 = 228 - 53 = 175.
    YBitmap bitmap(width, height);
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            const int32 at = horizontal ? x : y;
            const int32 span = (horizontal ? width : height) - 1;
            YColor c{uint8(from.red + (to.red - from.red) * at / span),
                     uint8(from.green + (to.green - from.green) * at / span),
                     uint8(from.blue + (to.blue - from.blue) * at / span), 255};
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) c = YColor{32, 48, 80, 255};
            // Copies the colour's four bytes as they lie in memory, so the field order of YColor
            // has to be the bitmap's pixel order.
            std::memcpy(bitmap.PixelAt(x, y), &c, 4);
        }
    }
    bitmap.SaveTGAFile(path);
}

}  // namespace

YString SourceFolder() { return Text(YSAMPLE_SOURCE_DIR); }

YString KeyFolder() { return Text(YSAMPLE_KEY_DIR); }

namespace {

std::string KeyFile(const char* name) { return std::string(YSAMPLE_KEY_DIR) + "/" + name; }

}  // namespace

// Can be run again on every build: the presence of update.secret alone decides whether a pair is
// kept or made. A kept pair is read, brought to the labelled form if needed and checked before it
// is used.
void MakeKeyPair() {
    YFile::CreatePath(KeyFolder());
    if (YFile::Exists(Text(KeyFile("update.secret")))) {
        // The pair the build made before stays, so that what it signed holds.
        std::string secret;
        try {
            secret = YUpdateSigning::ReadSecretKey(KeyFile("update.secret"));
        } catch (const YException&) {
            // An earlier build's secret file held the bare digits: written
            // again in the labelled form, the same key.
            secret = YUpdateSigning::ReadKey(KeyFile("update.secret"));
            YLibraryInternals::ReplaceFileWith(Text(KeyFile("update.secret")), [&](YStream& out) {
                const std::string text = YUpdateSigning::SecretKeyText(secret);
                out.Write(text.data(), int32(text.size()));
            });
            // Only the owner may read or write the secret, and the mode is set again because the
            // file has just been replaced.
            YFile::SetAttributes(Text(KeyFile("update.secret")), 0600);
        }
        // The public key can be computed from the secret one, so a stray file shows up here.
        // Otherwise DefaultOptions would build in a key that rejects everything SignUpdates signs.
        if (YUpdateSigning::ReadKey(KeyFile("update.public")) != YEd25519::PublicKeyOf(secret))
            throw YException(YString(), Text("The sample's key files in \"" + std::string(YSAMPLE_KEY_DIR) +
                                             "\" do not belong together: remove the folder and build again."),
                             0);
        return;
    }
    YUpdateSigning::MakeKeyPair(KeyFile("update.secret"), KeyFile("update.public"));
}

// Reads only the labelled form, which MakeKeyPair brings an older file into; call that first.
std::string SecretKey() { return YUpdateSigning::ReadSecretKey(KeyFile("update.secret")); }

// Signs index.xml and then the file named by each child of its root. The index and the update
// files must have their final content by then, since a signature holds only for the bytes it was
// made from.
void SignUpdates(const YString& folder) {
    const std::string secret = SecretKey();
    const YString index = YFile::JoinPath(folder, YString("index.xml"));
    YUpdateSigning::SignFile(secret, Utf8(index));
    YXmlItem updates;
    updates.LoadFile(index);
    for (int32 i = 0; i < updates.ChildCount(); ++i) {
        const YString name = updates.Child(i)->GetRequiredAttribute(YString("filename"));
        YUpdateSigning::SignFile(secret, Utf8(YFile::JoinPath(folder, name)));
    }
}

void SignDownload(const YString& mirrorFolder, const YString& name) {
    YUpdateSigning::DownloadRelease release;
    release.validDays = kIndexValidDays;
    YUpdateSigning::SignDownload(SecretKey(), Utf8(mirrorFolder), Utf8(name), release);
}

void WritePayload(const YString& folder) {
    YFile::CreatePath(folder);
    WriteBytes(YFile::JoinPath(folder, YString("licence.txt")), kLicence);
    // The same text in a second encoding, so that both a plain 8-bit licence and one marked as
    // UTF-8 are at hand.
    WriteBytes(YFile::JoinPath(folder, YString("licence-bom.txt")), Utf8Licence());
    WritePicture(YFile::JoinPath(folder, YString("top.tga")), 480, 56, YColor{228, 236, 248, 255},
                 YColor{120, 150, 200, 255}, true);
    WritePicture(YFile::JoinPath(folder, YString("left.tga")), 140, 320, YColor{70, 100, 160, 255},
                 YColor{200, 215, 240, 255}, false);
    const YString program = YFile::JoinPath(folder, YString("run-sample.sh"));
    WriteBytes(program, kProgram);
    // The mode can only be set once the file exists; without the execute bits the program could
    // not be started by its path.
    YFile::SetAttributes(program, 0755);
}

// Needs update.public on disk, so MakeKeyPair comes first. The addresses all point to the local
// machine and differ in port; some carry a scheme and others are just host and port.
YSetupDatBuilder::Options DefaultOptions(const YString& payloadFolder) {
    YSetupDatBuilder::Options options;
    const std::string source = YSAMPLE_SOURCE_DIR;
    options.sourceFolders.push_back(Text(source + "/definition/payload"));
    options.sourceFolders.push_back(Text(source + "/updates/payload"));
    options.sourceFolders.push_back(payloadFolder);
    const std::string host = "127.0.0.1:";
    SetVariable(options, YString("updateaddress"), Text(host + std::to_string(kUpdatePort) + "/sampleupdate"));
    SetVariable(options, YString("noteaddress"), Text(host + std::to_string(kNotePort)));
    SetVariable(options, YString("website"), Text("http://" + host + std::to_string(kNotePort) + "/"));
    SetVariable(options, YString("mirror1"), Text("http://" + host + std::to_string(kMirrorPort) + "/mirror"));
    SetVariable(options, YString("mirror2"), Text(host + std::to_string(kSecondMirrorPort)));
    SetVariable(options, YString("updatekey"),
                YEd25519::KeyText(YUpdateSigning::ReadKey(KeyFile("update.public"))));
    return options;
}

// Overwrites the first variable whose name CompareNames finds equal, keeping its place in the
// list, or appends a new one. A caller can thus replace a value from DefaultOptions without
// creating a duplicate.
void SetVariable(YSetupDatBuilder::Options& options, const YString& name, const YString& value) {
    for (auto& variable : options.variables) {
        if (YXmlItem::CompareNames(variable.first, name) == 0) {
            variable.second = value;
            return;
        }
    }
    options.variables.emplace_back(name, value);
}

// A relative definition name is looked up in the definition folder of the sources, not in the
// current directory; an absolute one is taken as it is. The output path is passed on unchanged.
void Build(const YString& definitionName, const YString& outputPath, const YSetupDatBuilder::Options& options) {
    YString definition = definitionName;
    if (!YPath::IsAbsolute(definitionName)) {
        YString folder = SourceFolder();
        folder.AppendText("/definition");
        definition = YFile::JoinPath(folder, definitionName);
    }
    YSetupDatBuilder::BuildFile(definition, outputPath, options);
    // Comes after the build because the checksum describes the finished file.
    YSetupDatBuilder::WriteChecksumFile(outputPath);
}

void WriteWrongChecksum(const YString& path) {
    YString digits = YSetupDatBuilder::WriteChecksumFile(path);
    // Changes just the first digit, so the result keeps its length and still looks like a
    // checksum: a leading 0 becomes 1 and anything else becomes 0, which differs in either case.
    digits.Replace(0, 1, YString(digits[0] == u'0' ? "1" : "0"));
    YString checksumPath = path;
    checksumPath.AppendText(".md5");
    // Replaces the correct checksum that WriteChecksumFile wrote a moment ago.
    YLibraryInternals::ReplaceFileWith(checksumPath, [&](YStream& out) { out.WriteLine(digits); });
}

}  // namespace YSampleProduct
