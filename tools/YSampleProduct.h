#pragma once

#include <string>

#include "core/YString.h"
#include "tools/YSetupDatBuilder.h"

// The sample product of samples/bundle: its generated payload, the variables
// its definitions use, and its libraries. Tests rebuild the definitions with
// their own loopback addresses through these.
namespace YSampleProduct {

// The fixed loopback ports of manual trials and of the committed defaults.
constexpr int kUpdatePort = 18481;
constexpr int kMirrorPort = 18482;
constexpr int kSecondMirrorPort = 18483;
constexpr int kNotePort = 18484;

// How long the sample's signed update index is valid from its build: a
// build tree older than that gets its index refused until it is built
// again.
constexpr int kIndexValidDays = 365;

// samples/bundle of the source tree.
YString SourceFolder();

// Writes the generated payload into the folder (created when missing): the
// licence in 8-bit text with CRLF ("licence.txt") and in UTF-8 with a byte
// order mark ("licence-bom.txt"), the header and left pictures ("top.tga",
// "left.tga") and the program "run-sample.sh" (mode 0755).
void WritePayload(const YString& folder);

// The sample maker's key pair for signing its updates, made by the build
// (MakeKeyPair) in the build tree: "update.secret" and "update.public".
// It is the sample's only; a real maker keeps their secret key elsewhere.
YString KeyFolder();
// Makes the key pair unless the folder holds one already.
void MakeKeyPair();
// The secret key; throws YException where the build made none.
std::string SecretKey();
// Signs the index and every package of an update folder ("<file>.sig").
void SignUpdates(const YString& folder);
// Signs the file a download mirror serves under name from mirrorFolder
// ("<name>.signed").
void SignDownload(const YString& mirrorFolder, const YString& name);

// The variables of the definitions with their defaults: "updateaddress",
// "noteaddress", "website", "mirror1" and "mirror2", on 127.0.0.1 and the
// fixed ports, and "updatekey", the public key of KeyFolder().
YSetupDatBuilder::Options DefaultOptions(const YString& payloadFolder);
// Sets a variable, replacing its default.
void SetVariable(YSetupDatBuilder::Options& options, const YString& name, const YString& value);

// Builds samples/bundle/definition/<definitionName>, or the definition at
// definitionName when that is an absolute path, into outputPath, with its
// checksum file beside it.
void Build(const YString& definitionName, const YString& outputPath, const YSetupDatBuilder::Options& options);

// Writes path + ".md5" as WriteChecksumFile does, but with the first digit
// of the digest changed, so that it never matches the file.
void WriteWrongChecksum(const YString& path);

}  // namespace YSampleProduct
