#!/usr/bin/env python3
"""Runs tools/alonecheck.py over a small build of batches: a file that uses a
name or a header only a file before it in its batch brings fails the check,
named, and so does one that declares again (at namespace scope or in a
block) a file static of a file before it, which would not link alone;
files that include and declare what they use pass; one that leans on a
diagnostic pragma a file before leaves in force (under a push never
popped too) or on the literal operators its using line brings fails
named. Only a file that names
something a file before it brings is parsed alone; one that names nothing
of theirs is read and passes unparsed."""
import json
import os
import re
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "alonecheck.py")

SOURCES = {
    "AHelper.cpp": "#include <vector>\nstatic int Twice(int v) { return 2 * v; }\n"
                   "int UseA() { return Twice(int(std::vector<int>(1).size())); }\n",
    "BUsesHelper.cpp": "int UseB() { return Twice(2); }\n",
    "CUsesInclude.cpp": "int UseC() { return int(std::vector<int>(2).size()); }\n",
    "DOwnInclude.cpp": "#include <vector>\nint UseD() { return int(std::vector<int>(3).size()); }\n",
    "EFlag.cpp": "int UseE() { return FLAG; }\n",  # FLAG comes from the batch's command
    # Compile alone; linked alone, Twice is undefined.
    "FDeclares.cpp": "int Twice(int);\nint UseF() { return Twice(3); }\n",
    "GDeclaresInABlock.cpp": "int UseG() {\n  int Twice(int);\n  return Twice(4);\n}\n",
    # A class its header only declares ahead, completed by a batch-mate's:
    # a member of it used, the class unnamed.
    "IUsesWhatAheadDeclares.cpp": '#include "Ahead.h"\nint UseI() { return TheWidget()->size; }\n',
    "JIncludesWidget.cpp": '#include "Widget.h"\nint UseJ() { return Widget().size; }\n',
    # A name a batch-mate's header declares through a macro.
    "KDeclaresThroughAMacro.cpp": '#include "Declares.h"\nint UseK() { return Tripled(1); }\n',
    "LUsesWhatAMacroDeclared.cpp": "int UseL() { return Tripled(2); }\n",
    # An operator for its own type that only a batch-mate's header brings.
    "MIncludesEquals.cpp": '#include "PointEquals.h"\nbool UseM() { return Point{1} == Point{1}; }\n',
    "NComparesPoints.cpp": '#include "Point.h"\nbool UseN(Point a, Point b) { return a == b; }\n',
    # A namespace only a batch-mate's header opens.
    "PIncludesKinds.cpp": '#include "Kinds.h"\nint UseP() { return Kinds::kTwo; }\n',
    "QUsesKinds.cpp": "int UseQ() { return Kinds::kOne; }\n",
    # File-scope using lines and a diagnostic pragma of a batch-mate's, and
    # sources that lean on them.
    "RUsesStd.cpp": "#include <string>\nusing namespace std;\nint UseR() { return int(string(\"r\").size()); }\n",
    "SLeansOnStd.cpp": "#include <string>\nint UseS() { return int(string(\"s\").size()); }\n",
    "TUsesEnum.cpp": '#include "Kinds.h"\nusing Kinds::Enum;\nint UseT() { Enum kind = Kinds::kOne; return kind; }\n',
    "ULeansOnEnum.cpp": '#include "Kinds.h"\nint UseU() { Enum kind = Kinds::kTwo; return kind; }\n',
    "WSilences.cpp": '#pragma GCC diagnostic ignored "-Wunused-variable"\nint UseW() { int unused = 0; return 1; }\n',
    "XLeansOnSilence.cpp": "int UseX() { int unused = 0; return 2; }\n",
    # A pragma under a push its file never pops stays in force after it.
    "WPushedSilence.cpp": '#pragma GCC diagnostic push\n#pragma GCC diagnostic ignored "-Wunused-variable"\n'
                          "int UseWP() { int unused = 0; return 3; }\n",
    # Literal operators a batch-mate's using line brings, and sources that
    # write their suffixes, leaning on it or with their own line.
    "VUsesStringLiterals.cpp": "#include <string>\nusing namespace std::string_literals;\n"
                               "int UseV() { return int(\"v\"s.size()); }\n",
    "VLeansOnStringLiterals.cpp": "#include <string>\nint UseVL() { return int(\"vl\"s.size()); }\n",
    "VOwnStringLiterals.cpp": "#include <string>\nusing namespace std::string_literals;\n"
                              "int UseVO() { return int(\"vo\"s.size()); }\n",
    "YUsesChronoLiterals.cpp": "#include <chrono>\nusing namespace std::chrono_literals;\n"
                               "long UseY() { return long(std::chrono::milliseconds(1s).count()); }\n",
    "YLeansOnChronoLiterals.cpp": "#include <chrono>\nlong UseYL() { return long((10ms).count()); }\n",
    # Names nothing the files before it bring: read, not parsed.
    "OOwnString.cpp": "#include <string>\nint UseO() { return int(std::string(\"ab\").size()); }\n",
    # Its own Twice, and a local object built like a call: no redeclaration.
    "HOwnHelper.cpp": "static long Thrice(long v) { return 3 * v; }\nstruct Box { explicit Box(int) {} };\n"
                      "long UseH() { Box twice(2); return Thrice(5); }\n",
}

HEADERS = {
    "Ahead.h": "#pragma once\nstruct Widget;\nWidget* TheWidget();\n",
    "Widget.h": "#pragma once\nstruct Widget { int size = 4; };\n",
    "Declares.h": "#pragma once\n#define DECLARE(type, name) type name(type);\nDECLARE(int, Tripled)\n",
    "Point.h": "#pragma once\nstruct Point { int x; };\n",
    "Kinds.h": "#pragma once\nnamespace Kinds {\nenum Enum { kOne, kTwo };\n}\n",
    "PointEquals.h": '#pragma once\n#include "Point.h"\ninline bool operator==(Point a, Point b) { return a.x == b.x; }\n',
}

# name -> (the batch's files in order, those that must fail the check[, how many are parsed])
CASES = {
    "files that include what they use": (["AHelper.cpp", "DOwnInclude.cpp", "EFlag.cpp"], []),
    "a helper of a file before": (["AHelper.cpp", "BUsesHelper.cpp", "DOwnInclude.cpp"], ["BUsesHelper.cpp"]),
    "a header a file before included": (["AHelper.cpp", "CUsesInclude.cpp"], ["CUsesInclude.cpp"]),
    "both, in two batches": (["AHelper.cpp", "BUsesHelper.cpp", "|", "AHelper.cpp", "CUsesInclude.cpp"],
                             ["BUsesHelper.cpp", "CUsesInclude.cpp"]),
    "a file static of a file before, declared again": (["AHelper.cpp", "FDeclares.cpp"], ["FDeclares.cpp"]),
    "a file static of a file before, declared in a block": (["AHelper.cpp", "DOwnInclude.cpp", "GDeclaresInABlock.cpp"],
                                                            ["GDeclaresInABlock.cpp"]),
    "declarations after no file static": (["AHelper.cpp", "HOwnHelper.cpp", "|", "FDeclares.cpp", "DOwnInclude.cpp"],
                                          []),
    "a class completed only by a file before": (["JIncludesWidget.cpp", "IUsesWhatAheadDeclares.cpp"],
                                                ["IUsesWhatAheadDeclares.cpp"]),
    "a name declared through a macro of a file before": (["KDeclaresThroughAMacro.cpp", "LUsesWhatAMacroDeclared.cpp"],
                                                         ["LUsesWhatAMacroDeclared.cpp"]),
    "a namespace only a file before opens": (["PIncludesKinds.cpp", "QUsesKinds.cpp"], ["QUsesKinds.cpp"]),
    "an operator only a file before brings": (["MIncludesEquals.cpp", "NComparesPoints.cpp"], ["NComparesPoints.cpp"]),
    "names nothing of theirs, not parsed": (["AHelper.cpp", "OOwnString.cpp", "JIncludesWidget.cpp", "EFlag.cpp"],
                                            [], 0),
    "names what a file before includes, parsed": (["AHelper.cpp", "CUsesInclude.cpp", "DOwnInclude.cpp"],
                                                  ["CUsesInclude.cpp"], 1),
    "a namespace a file before uses": (["RUsesStd.cpp", "SLeansOnStd.cpp"], ["SLeansOnStd.cpp"]),
    "a name a file before declares with using": (["TUsesEnum.cpp", "ULeansOnEnum.cpp"], ["ULeansOnEnum.cpp"]),
    "a warning a file before silences": (["WSilences.cpp", "XLeansOnSilence.cpp"], ["XLeansOnSilence.cpp"]),
    "a warning a file before silences under a push it never pops": (["WPushedSilence.cpp", "XLeansOnSilence.cpp"],
                                                                    ["XLeansOnSilence.cpp"]),
    "a string literal's suffix a file before's using brings": (
        ["VUsesStringLiterals.cpp", "VLeansOnStringLiterals.cpp"], ["VLeansOnStringLiterals.cpp"]),
    "a duration literal's suffix a file before's using brings": (
        ["YUsesChronoLiterals.cpp", "YLeansOnChronoLiterals.cpp"], ["YLeansOnChronoLiterals.cpp"]),
    "literal suffixes under a using line of its own, not parsed": (
        ["VUsesStringLiterals.cpp", "VOwnStringLiterals.cpp", "DOwnInclude.cpp"], [], 0),
}


def run(root, batch):
    build = os.path.join(root, "build")
    unity = os.path.join(build, "CMakeFiles", "t.dir", "Unity")
    os.makedirs(unity, exist_ok=True)
    entries, groups = [], [[]]
    for name in batch:
        if name == "|":
            groups.append([])
        else:
            groups[-1].append(name)
    for number, group in enumerate(groups):
        path = os.path.join(unity, "unity_t_%d_cxx.cxx" % number)
        with open(path, "w") as f:
            f.write("/* generated */\n\n" + "".join('#include "%s"\n\n' % os.path.join(root, n) for n in group))
        entries.append({"directory": build, "file": path,
                        "command": "c++ -DFLAG=1 -Wall -Werror -std=c++17 -o t.dir/%d.o -c %s" % (number, path)})
    # A source the build compiles alone is the build's own proof.
    entries.append({"directory": build, "file": os.path.join(root, "BUsesHelper.cpp"),
                    "command": "c++ -std=c++17 -o b.o -c " + os.path.join(root, "BUsesHelper.cpp")})
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump(entries, f)
    done = subprocess.run([sys.executable, TOOL, build, "--jobs", "2"], capture_output=True, text=True)
    named = sorted({os.path.basename(re.split(" does not compile| would not link", line)[0])
                    for line in done.stdout.splitlines()
                    if " does not compile on its own:" in line or " would not link on its own:" in line})
    parsed = re.search(r"^(\d+) sources parsed alone", done.stdout, re.M)
    return done.returncode, named, done.stdout, int(parsed.group(1)) if parsed else -1


def main():
    failures = []
    for name, (batch, expected, *parsed) in CASES.items():
        with tempfile.TemporaryDirectory() as root:
            for source, text in list(SOURCES.items()) + list(HEADERS.items()):
                with open(os.path.join(root, source), "w") as f:
                    f.write(text)
            status, named, output, count = run(root, batch)
        if named != sorted(expected) or (status != 0) != bool(expected) or parsed[:1] not in ([], [count]):
            failures.append("%s: status %d, named %s, parsed %d, expected %s %s\n%s" %
                            (name, status, named, count, expected, parsed, output))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
