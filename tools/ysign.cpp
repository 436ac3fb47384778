// A maker's tool for signing updates.
//
//   ysign key <secret key file> <public key file>
//       makes a key pair: the secret key into the first file (mode 0600;
//       keep it to yourself), and the public key, which the product's
//       definition names as "updatekey", into the second; both or neither,
//       never over an existing file
//   ysign sign <secret key file> <file>...
//       writes <file>.sig beside each file: the signature of its bytes, which
//       the update server serves with it; an index of updates whose dates
//       its installers would refuse (signed later than the clock, valid
//       until no later than its signing, an entry dated after it) is not
//       signed
//   ysign download [--valid <days>] [--product <id> --release <time>]
//                  [--form 2|3] <secret key file> <mirror folder> <file name>...
//       writes <mirror folder>/<file name>.signed for each file that a
//       download mirror serves under that name (the "filename" of the web
//       installer's definition): its name, size and SHA-256, the product
//       and release it carries (a setup definition's own "id" and "time";
//       a program's as given), when it is signed (now; a release dated
//       later is refused) and until when the statement is valid (30 days
//       unless --valid says otherwise), signed; --form 2 leaves out the
//       signing time, for the web installers of the previous release
// A secret key file that others may read, or that holds a single key (a
// public key file), signs nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "tools/YToolText.h"
#include "tools/YUpdateSigning.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: ysign key <secret key file> <public key file>\n"
                 "       ysign sign <secret key file> <file>...\n"
                 "       ysign download [--valid <days>] [--product <id> --release <time>] [--form 2|3]\n"
                 "                      <secret key file> <mirror folder> <file name>...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "key" && argc == 4) {
            YUpdateSigning::MakeKeyPair(argv[2], argv[3]);
        } else if (command == "sign") {
            const std::string secret = YUpdateSigning::ReadSecretKey(argv[2]);
            for (int i = 3; i < argc; ++i) YUpdateSigning::SignFile(secret, argv[i]);
        } else if (command == "download") {
            YUpdateSigning::DownloadRelease release;
            int at = 2;
            for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
                const std::string option = argv[at];
                if (option == "--valid") {
                    char* end = nullptr;
                    const long days = std::strtol(argv[at + 1], &end, 10);
                    if (*argv[at + 1] == 0 || *end != 0 || days < 1 || days > 36500) return Usage();
                    release.validDays = int32(days);
                } else if (option == "--product") {
                    release.product = argv[at + 1];
                } else if (option == "--release") {
                    release.release = argv[at + 1];
                } else if (option == "--form") {
                    const std::string form = argv[at + 1];
                    if (form != "2" && form != "3") return Usage();
                    release.form = form == "2" ? 2 : 3;
                } else {
                    return Usage();
                }
            }
            if (argc - at < 3) return Usage();
            const std::string secret = YUpdateSigning::ReadSecretKey(argv[at]);
            for (int i = at + 2; i < argc; ++i) YUpdateSigning::SignDownload(secret, argv[at + 1], argv[i], release);
        } else {
            return Usage();
        }
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ysign: %s\n", YToolText::Utf8(e.Message()).c_str());
        return 1;
    }
}
