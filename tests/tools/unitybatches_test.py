#!/usr/bin/env python3
"""Checks which test files tools/unitybatches.py lets share a batch."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "unitybatches.py")

HEADER = """#pragma once
#include <string>
namespace kit {
inline std::string Ascii(int v) { return std::to_string(v); }
}
"""

# name -> text; each case lists the pairs that must share a batch and those
# that must not.
FILES = {
    "AHelper.cpp": 'namespace {\nstd::string Narrow(const char* s) { return s; }\n}\nTEST(A, B) { Narrow("a"); }\n',
    "BHelper.cpp": 'namespace {\nstd::string Narrow(const std::string& s) { return s; }\n}\nTEST(B, C) {}\n',
    "CPlain.cpp": 'namespace {\nint Other(int v) { return v; }\n}\nTEST(C, D) { Other(1); }\n',
    "DAlias.cpp": 'namespace {\nusing Flag = Control::Flag;\nvoid Twice(double tol = 2e-5) {}\n}\n',
    "EAlias.cpp": 'namespace {\nusing Flag = Control::Flag;\nconst double kPi = 3.14;\n}\n',
    "FAlias.cpp": 'namespace {\nusing Flag = Other::Flag;\n}\n',
    "GMacro.cpp": '#define BUILD_AS_WIDE\n#include "kit.h"\nTEST(G, H) {}\n',
    "HKit.cpp": '#include "kit.h"\nTEST(H, I) { kit::Ascii(1); }\n',
    "IOwnAscii.cpp": 'namespace {\n[[nodiscard]] std::string Ascii(long v) { return ""; }\n}\n',
    "JUsing.cpp": 'using namespace kit;\nnamespace {\nint Lonely() { return 0; }\n}\n',
    "LUsingDecl.cpp": '#include "kit.h"\nusing kit::Ascii;\nTEST(L, M) { Ascii(1); }\n',
    "MUsingDecl.cpp": '#include "kit.h"\nusing kit::Ascii;\nTEST(M, N) {}\n',
    # Declares again, in a block, the helper CPlain defines: in a batch after
    # it the call is CPlain's file static, alone it would not link.
    "OBlockDecl.cpp": 'TEST(O, P) {\n  int Other(int);\n  Other(2);\n}\n',
    # A member of that name is no declaration of it.
    "PMember.cpp": 'struct Box {\n  int Other(int v) { return v; }\n};\nTEST(P, Q) { Box b; b.Other(1); }\n',
    "KRaw.cpp": 'namespace {\nconst char* kText = R"(}{ namespace { int Narrow; )";\nstruct Holder {\n  int Narrow;\n};\n'
                'template <class L> std::string Letters(const L&) { return ""; }\n}\n',
}

MUST_SHARE_POSSIBLE = [("AHelper.cpp", "CPlain.cpp"), ("DAlias.cpp", "EAlias.cpp"), ("HKit.cpp", "AHelper.cpp"),
                       ("KRaw.cpp", "AHelper.cpp"), ("LUsingDecl.cpp", "MUsingDecl.cpp"),
                       ("LUsingDecl.cpp", "HKit.cpp"), ("PMember.cpp", "CPlain.cpp")]
MUST_NOT_SHARE = [("AHelper.cpp", "BHelper.cpp"),    # one helper name, two overloads
                  ("DAlias.cpp", "FAlias.cpp"),      # one alias, two meanings
                  ("HKit.cpp", "IOwnAscii.cpp"),     # a header's name and a file's own
                  ("JUsing.cpp", "CPlain.cpp"),      # different using-directives
                  ("LUsingDecl.cpp", "IOwnAscii.cpp"),  # a name brought in and a file's own
                  ("OBlockDecl.cpp", "CPlain.cpp")]  # a file static declared again in a block


def batches(folder, names, size):
    out = subprocess.run([sys.executable, TOOL, str(size)] + [os.path.join(folder, n) for n in names],
                         capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        number, path = line.split(" ", 1)
        found[os.path.basename(path)] = int(number)
    return found


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "kit.h"), "w") as f:
            f.write(HEADER)
        for name, text in FILES.items():
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        found = batches(folder, list(FILES), 64)
        if "GMacro.cpp" in found:
            failures.append("a file that defines a macro was batched")
        for a, b in MUST_NOT_SHARE:
            if a in found and found.get(a) == found.get(b):
                failures.append("%s and %s share a batch" % (a, b))
        # Each pair alone, with room for both: they must share.
        for a, b in MUST_SHARE_POSSIBLE:
            pair = batches(folder, [a, b], 8)
            if len(pair) != 2 or pair[a] != pair[b]:
                failures.append("%s and %s were kept apart" % (a, b))
        # The size bounds the first pass; a lone file may still join.
        if max(list(batches(folder, ["AHelper.cpp", "CPlain.cpp", "HKit.cpp"], 2).values()) + [0]) > 0:
            failures.append("three compatible files made more than one batch")
        if batches(folder, ["AHelper.cpp", "CPlain.cpp"], 1):
            failures.append("a batch size of one batched files")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
