// Build-time tool around YSetupDatBuilder.
//
//   ysetupdat [options] <definition.xml> <setup.dat>
//       writes the setup definition library (and with --md5 its checksum file)
//   ysetupdat --index [options] [--valid <days>] <index.xml> <package folder> <index output>
//       writes the update packages an index definition names, and the index
//       bound to them (sizes, SHA-256 digests, the product its root names,
//       signed now and valid for that many days, 30 without --valid), ready
//       for "ysign sign"; an index with an entry dated after now is not
//       written
//   ysetupdat --checksum <file>
//       writes <file>.md5
//
// Options: -I <folder> searches source files there (repeatable; without any,
// the definition's folder); -D <name>=<value> sets a variable; --plain,
// --zlib (the default) or --bzip2 choose the library's compression.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YString.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "tools/YSetupDatBuilder.h"
#include "tools/YToolText.h"

namespace {

using YToolText::Text;
using YToolText::Utf8;

int Usage() {
    std::fprintf(stderr,
                 "usage: ysetupdat [-I folder] [-D name=value] [--plain|--zlib|--bzip2] [--md5] "
                 "<definition.xml> <setup.dat>\n"
                 "       ysetupdat --index [options] [--valid <days>] <index.xml> <package folder> <index output>\n"
                 "       ysetupdat --checksum <file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    YSetupDatBuilder::Options options;
    std::vector<const char*> arguments;
    bool index = false;
    bool checksum = false;
    bool md5 = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-I" || a == "-D") && i + 1 < argc) {
            const char* value = argv[++i];
            if (a == "-I") {
                options.sourceFolders.push_back(Text(value));
            } else {
                const char* equals = std::strchr(value, '=');
                if (equals == nullptr) return Usage();
                const std::string name(value, size_t(equals - value));
                options.variables.emplace_back(Text(name.c_str()), Text(equals + 1));
            }
        } else if (a == "--valid" && i + 1 < argc) {
            const std::string days = argv[++i];
            if (days.empty() || days.size() > 5 || days.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(days) < 1)
                return Usage();
            options.validDays = std::stoi(days);
        } else if (a == "--plain") {
            options.flags = 0;
        } else if (a == "--zlib") {
            options.flags = YLargeResourceLibrary::kEntriesCompressed | YLargeResourceLibrary::kIndexCompressed;
        } else if (a == "--bzip2") {
            options.flags = YLargeResourceLibrary::kEntriesCompressed | YLargeResourceLibrary::kIndexCompressed |
                            YLargeResourceLibrary::kBzip2;
        } else if (a == "--md5") {
            md5 = true;
        } else if (a == "--index") {
            index = true;
        } else if (a == "--checksum") {
            checksum = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            arguments.push_back(argv[i]);
        }
    }
    const size_t wanted = checksum ? 1 : index ? 3 : 2;
    if (arguments.size() != wanted || (index && checksum)) return Usage();
    try {
        if (checksum) {
            YSetupDatBuilder::WriteChecksumFile(Text(arguments[0]));
            return 0;
        }
        YString definition = Text(arguments[0]);
        if (arguments[0][0] != '/') definition = YFile::JoinPath(YFile::GetCurrentDirectory(), definition);
        if (options.sourceFolders.empty()) options.sourceFolders.push_back(YPath::GetParent(definition));
        if (index) {
            YSetupDatBuilder::BuildUpdateIndex(definition, Text(arguments[1]), Text(arguments[2]), options);
        } else {
            YSetupDatBuilder::BuildFile(definition, Text(arguments[1]), options);
            if (md5) YSetupDatBuilder::WriteChecksumFile(Text(arguments[1]));
        }
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ysetupdat: %s\n", Utf8(e.Message()).c_str());
        return 1;
    }
}
