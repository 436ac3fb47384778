// Build-time tool for the sample product of samples/bundle.
//
//   ysample payload <folder>
//       writes the generated payload (licences, pictures, program)
//   ysample build <definition> <output> <payload folder> [-D name=value]...
//       writes samples/bundle/definition/<definition> (or <definition> itself
//       when it is an absolute path) as a library, with its checksum file
//   ysample key
//       makes the sample maker's key pair in the build tree, unless it is
//       there
//   ysample updates <payload folder> <output folder> [-D name=value]...
//       writes the update packages and "index.xml" of samples/bundle/updates
//       (the index valid for YSampleProduct::kIndexValidDays days), each
//       signed with the sample's key ("<file>.sig")
//   ysample signdownload <mirror folder> <file name>
//       signs the file the mirror serves under that name ("<name>.signed")
//   ysample wrongchecksum <file>
//       writes <file>.md5 with a digest that does not match the file
#include <cstdio>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "core/YString.h"
#include "io/YFile.h"
#include "tools/YSampleProduct.h"
#include "tools/YSetupDatBuilder.h"
#include "tools/YToolText.h"

namespace {

using YToolText::Text;
using YToolText::Utf8;

int Usage() {
    std::fprintf(stderr,
                 "usage: ysample payload <folder>\n"
                 "       ysample key\n"
                 "       ysample build <definition> <output> <payload folder> [-D name=value]...\n"
                 "       ysample updates <payload folder> <output folder> [-D name=value]...\n"
                 "       ysample signdownload <mirror folder> <file name>\n"
                 "       ysample wrongchecksum <file>\n");
    return 2;
}

// Reads the -D options from argv[first] on.
bool ReadVariables(int argc, char** argv, int first, YSetupDatBuilder::Options& options) {
    for (int i = first; i < argc; i += 2) {
        if (std::strcmp(argv[i], "-D") != 0 || i + 1 >= argc) return false;
        const char* equals = std::strchr(argv[i + 1], '=');
        if (equals == nullptr) return false;
        const std::string name(argv[i + 1], size_t(equals - argv[i + 1]));
        YSampleProduct::SetVariable(options, Text(name.c_str()), Text(equals + 1));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "key" && argc == 2) {
            YSampleProduct::MakeKeyPair();
        } else if (command == "payload" && argc == 3) {
            YSampleProduct::WritePayload(Text(argv[2]));
        } else if (command == "build" && argc >= 5) {
            YSetupDatBuilder::Options options = YSampleProduct::DefaultOptions(Text(argv[4]));
            if (!ReadVariables(argc, argv, 5, options)) return Usage();
            YSampleProduct::Build(Text(argv[2]), Text(argv[3]), options);
        } else if (command == "updates" && argc >= 4) {
            YSetupDatBuilder::Options options = YSampleProduct::DefaultOptions(Text(argv[2]));
            if (!ReadVariables(argc, argv, 4, options)) return Usage();
            options.validDays = YSampleProduct::kIndexValidDays;
            const YString output = Text(argv[3]);
            YFile::CreatePath(output);
            YString index = YSampleProduct::SourceFolder();
            index.AppendText("/updates/index.xml");
            YSetupDatBuilder::BuildUpdateIndex(index, output, YFile::JoinPath(output, YString("index.xml")), options);
            YSampleProduct::SignUpdates(output);
        } else if (command == "signdownload" && argc == 4) {
            YSampleProduct::SignDownload(Text(argv[2]), Text(argv[3]));
        } else if (command == "wrongchecksum" && argc == 3) {
            YSampleProduct::WriteWrongChecksum(Text(argv[2]));
        } else {
            return Usage();
        }
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ysample: %s\n", Utf8(e.Message()).c_str());
        return 1;
    }
}
