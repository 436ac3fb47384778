// A maker's tool for signing updates.
//
//   ysign key <secret key file> <public key file>
//       makes a key pair: the secret key into the first file (mode 0600;
//       keep it to yourself), and the public key, which the product's
//       definition names as "updatekey", into the second; both or neither,
//       never over an existing file
//   ysign sign <secret key file> <file>...
//       writes <file>.sig beside each file: the signature of its bytes, which
//       the update server serves with it
//   ysign download <secret key file> <mirror folder> <file name>...
//       writes <mirror folder>/<file name>.signed for each file that a
//       download mirror serves under that name (the "filename" of the web
//       installer's definition): its name, size and SHA-256, signed
// A secret key file that others may read, or that holds a single key (a
// public key file), signs nothing.
#include <cstdio>
#include <string>

#include "core/YException.h"
#include "tools/YToolText.h"
#include "tools/YUpdateSigning.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: ysign key <secret key file> <public key file>\n"
                 "       ysign sign <secret key file> <file>...\n"
                 "       ysign download <secret key file> <mirror folder> <file name>...\n");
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
        } else if (command == "download" && argc >= 5) {
            const std::string secret = YUpdateSigning::ReadSecretKey(argv[2]);
            for (int i = 4; i < argc; ++i) YUpdateSigning::SignDownload(secret, argv[3], argv[i]);
        } else {
            return Usage();
        }
        return 0;
    } catch (const YException& e) {
        std::fprintf(stderr, "ysign: %s\n", YToolText::Utf8(e.Message()).c_str());
        return 1;
    }
}
