#!/usr/bin/env python3
"""Checks that every source a build compiles in a batch compiles on its own.

  alonecheck.py <build folder> [--jobs N] [--launcher <program>] [--all]

A batch (the build's unity files) lets a file use what a file before it in
the batch declares or includes; the build without batches would then fail.
Parsing every batched source alone costs about what the batching saves, so
each is read first: what the files before it in its batch bring (their own
declarations, and the headers they include that it does not) is compared
with the names it uses. A source that names something only they bring is
parsed alone (-fsyntax-only) with its batch's command, so with the flags its
target gives it; with --all every batched source is. The first of a batch
has nothing before it; a source the build compiles alone has shown it
already. With a launcher (the build's compiler cache), a source parsed
before with the same command and the same files read is not parsed again.
Fails naming each source that does not compile, with the compiler's first
lines.

A parse does not link: a source that declares a function or variable again
(at namespace scope or in a block) which a file before it in its batch
declares itself, a file static say, compiles alone, but in the batch the
declaration takes that file's linkage and alone it would be left undefined.
Each batch is read for that as the batching reads its files
(tools/unitybatches.py, which keeps such files apart), and such a source
fails, named with the name.

The reading is lexical. It follows every include a project file names,
under a condition too; the system headers it names are read as the
compiler includes them (asked once for each, with the first flags that
name it).
What a file before brings: the names it declares itself; the names of
the headers it includes that the source does not (a project header's
declared at namespace scope, through a macro called there too; any word
of a system header); operators at namespace scope for a type the source
uses and whose sign it writes or compares in an assertion; the members
of what they declare; the names their using lines outside functions and
classes (`using namespace x;`, `using x::y;`) bring where its own files
have no such line, for a name it writes unqualified; a namespace their
`using namespace` lines bring that its own files do not, where it writes
a literal suffix (`"a"s`, `10ms`: whose operator, the parse alone
tells); a diagnostic pragma they leave in force (`#pragma GCC
diagnostic` not popped, or under a `push` left open at their end) that
its own files do not write: what that pragma silences, the parse alone
tells. A name the source declares anywhere is its own; so is one its own
project headers declare at namespace scope (a class they only declare
ahead is not) or its own system headers declare (for a name taken from
std, a header of the C++ library); a member is the source's unless none
of its own files names it; a name a using line of theirs brings is its
own where its own files declare it outside any namespace, bring it with
a using line of their own or declare it only in a class or function. So
it does not see: a class its headers only declare ahead, completed by a
batch-mate's and used through a member its own files name too, converted
or deleted; an operator, conversion or specialisation of a standard
header; another entity of a name its own headers have too (a standard
name in another namespace, an overload, a name declared only under a
condition not taken, a name a batch-mate's using line brings that its
own files declare in a class, a function or outside any namespace too);
a name made by pasting tokens; a header a project file includes under a
condition not taken; a name used before the include that declares it; a
literal operator a batch-mate's header declares or its `using
x::operator""y;` line brings; a pragma given through `_Pragma` or a
macro, any other pragma (`pack`, `visibility`), or a warning only the
optimiser gives (a parse does not); nor a source that compiles alone but
means another thing in its batch. The build without batches shows those.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from unitybatches import KEYWORDS, TOKEN, TYPE_WORDS, Unit, scan, tokens  # noqa: E402

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include(_next)?[ \t]*([<"])([^>"]+)[>"]', re.M)


def batched(build):
    """([(source, directory, arguments, batch number)] for every source after
    the first of a batch, [[sources of a batch in order]])."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    found, batches = [], []
    for entry in entries:
        unit = entry["file"]
        if not re.search(r"/Unity/unity_[^/]*\.(cxx|c)$", unit):
            continue
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        with open(unit, encoding="utf-8") as f:
            sources = INCLUDE.findall(f.read())
        # Without its output and input: the same flags, one source, parsed only.
        kept, skip = [], False
        for arg in args:
            if skip:
                skip = False
            elif arg in ("-o", "-c"):
                skip = arg == "-o"
            elif arg != unit:
                kept.append(arg)
        for source in sources[1:]:
            found.append((source, entry["directory"], kept + ["-fsyntax-only", source], len(batches)))
        batches.append(sources)
    return found, batches


def redeclared(batch):
    """[(source, name, the earlier file that declares it itself)]."""
    found, before = [], []
    for source in batch:
        unit = Unit(source)
        for earlier in before:
            again = earlier.own & (unit.own | unit.redeclared)
            found += [(source, name, earlier.files[0]) for name in sorted(again)]
        before.append(unit)
    return found


class Reader:
    """What files include and declare, read once for every batch."""

    def __init__(self, root):
        self.root = root
        self.system = None
        self.files = {}
        self.edges = {}
        self.standard = {}

    def system_dirs(self, compiler):
        if self.system is None:
            run = subprocess.run([compiler, "-E", "-x", "c++", "-", "-v"], input="", capture_output=True, text=True)
            lines = run.stderr.splitlines()
            start = [k for k, line in enumerate(lines) if line.startswith("#include <...>")]
            self.system = []
            for line in lines[start[0] + 1:] if start else []:
                if not line.startswith(" "):
                    break
                self.system.append(os.path.normpath(line.strip()))
        return self.system

    def read(self, path):
        """(includes [(next?, quoted?, name)], ids, names declared at namespace
        scope, of which classes only declared ahead, ids in operators and
        specialisations, names declared outside classes, classes defined,
        those names by the namespaces they stand in, file-scope using lines
        ("namespace x", "x::y"), diagnostic pragmas left in force, names a
        project file declares only inside classes or functions), of a
        file."""
        if path not in self.files:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            toks, macros, _ = tokens(text)
            ids = {t for kind, t in toks if kind == "id"}
            project = self.is_project(path)
            loose = declared_loosely(toks)
            names, ahead, special, defined = loose | set(macros), set(), set(), set()
            scoped = declared_outside(toks)
            outer = set().union(*scoped.values()) | set(macros)
            usings, pragmas = frozenset(), frozenset()
            if project:
                declared, directives, macros, _, _ = scan(path)
                usings = frozenset({"namespace " + space for space in directives} |
                                   {name.partition(" = using ")[2] for name in declared if " = using " in name})
                pragmas = left_in_force(text)
                special, through_macros = operator_ids(toks)
                namespaces = {toks[k + 1][1] for k in range(len(toks) - 1)
                              if toks[k][1] == "namespace" and toks[k + 1][0] == "id"}
                names = {name.partition(" = ")[0] for name in declared} | set(macros) | through_macros | namespaces
                outer = names
                ahead, defined = declared_ahead(toks)
            includes = [(bool(m.group(1)), m.group(2) == '"', m.group(3)) for m in ANY_INCLUDE.finditer(text)]
            # Declared in a class or function only (a member, say), of a project file.
            inside = loose - names - outer if project else set()
            self.files[path] = (includes, ids, names, ahead, special, outer, defined, scoped, usings, pragmas, inside)
        return self.files[path]

    def is_project(self, path):
        return not any(path.startswith(d + os.sep) for d in self.system or [])

    def resolve(self, path, include, dirs):
        following, quoted, name = include
        search = ([os.path.dirname(path)] if quoted else []) + dirs
        if following:
            # The folders after the one the including file was found in.
            found_in = [k for k, d in enumerate(dirs) if path.startswith(d + os.sep)]
            search = dirs[found_in[0] + 1:] if found_in else dirs
        for base in search:
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def standard_closure(self, name, args):
        """Every file a system header reads, as the compiler includes it (with
        the first flags it is asked for: their conditions decide)."""
        if name not in self.standard:
            flags = [arg for arg in args[1:] if arg.startswith(("-D", "-U", "-std", "-I", "-isystem", "-m", "-O", "-f"))
                     and arg != "-fsyntax-only"]
            run = subprocess.run([args[0]] + flags + ["-M", "-x", "c++", "-"], input="#include <%s>\n" % name,
                                 capture_output=True, text=True)
            listed = run.stdout.replace("\\\n", " ").partition(":")[2].split()
            self.standard[name] = {os.path.normpath(path) for path in listed if path != "-"}
        return self.standard[name]

    def closure(self, source, dirs, args):
        """Every file a source reads: its project files lexically, following
        each include they name; the system headers they name as the
        compiler includes them."""
        seen, todo = set(), [source]
        while todo:
            path = todo.pop()
            if path in seen:
                continue
            seen.add(path)
            key = (path, dirs)
            if key not in self.edges:
                self.edges[key] = [(include, found) for include, found in ((include, self.resolve(path, include, list(dirs)))
                                                                           for include in self.read(path)[0]) if found]
            for include, found in self.edges[key]:
                if self.is_project(found):
                    todo.append(found)
                elif not include[1]:
                    seen |= self.standard_closure(include[2], args)
                else:
                    seen.add(found)
        return seen


def declared_loosely(toks):
    """Names a system header declares, read by where they stand: after a
    type or a class key, in an alias or a using-declaration."""
    found = set()
    for k, (kind, t) in enumerate(toks):
        if kind != "id" or t in KEYWORDS or k == 0 or k + 1 >= len(toks):
            continue
        prev_kind, prev = toks[k - 1]
        following = toks[k + 1][1]
        if prev in ("class", "struct", "union") and following == ";":
            continue  # declared ahead: incomplete here
        if prev in ("class", "struct", "union", "enum", "typedef", "namespace", "using", "concept"):
            found.add(t)
        elif following in ("(", ";", "[", "=", ",", "{", ":") and (
                (prev_kind == "id" and (prev not in KEYWORDS or prev in TYPE_WORDS))
                or prev in ("*", "&", "&&", ">", "}") and following in (";", ",") or prev in ("*", "&", ">")):
            found.add(t)
        elif prev == "::" and following == ";" and "using" in [w for _, w in toks[max(0, k - 4):k]]:
            found.add(t)
    return found


def declared_outside(toks):
    """What a file declares outside classes and functions (in its
    namespaces, linkage blocks and enumerations), read as loosely: where a
    file before a source brings it, the source may take it. {namespace:
    names}, each name under every named namespace it stands in, "" for
    none."""
    outer, frames, head, depth = [], [], [], 0
    for k, (kind, t) in enumerate(toks):
        if t == "{":
            words = [w for _, w in head]
            frames.append("enum" if "enum" in words else
                          "namespace " + namespace_named(words) if "namespace" in words or words[:1] == ["extern"]
                          else "")
            head = []
        elif t == "}":
            if frames:
                frames.pop()
            head = []
        elif t == ";":
            head = []
        else:
            head.append((kind, t))
        depth += {"(": 1, ")": -1}.get(t, 0)
        if depth == 0 and all(frames):
            outer.append((k, [f[10:] for f in frames if f.startswith("namespace ") and f[10:]] or [""]))
    found = {}
    for k, spaces in outer:
        kind, t = toks[k]
        if kind != "id" or t in KEYWORDS or k == 0 or k + 1 >= len(toks):
            continue
        prev_kind, prev = toks[k - 1]
        following = toks[k + 1][1]
        if prev in ("class", "struct", "union", "enum", "typedef", "namespace", "using", "concept") or (
                following in ("(", ";", "[", "=", ",", "{", ":") and (
                    (prev_kind == "id" and (prev not in KEYWORDS or prev in TYPE_WORDS))
                    or prev in ("*", "&", "&&", ">", "}") and following in (";", ",") or prev in ("*", "&", ">"))) or (
                prev == "::" and following == ";" and "using" in [w for _, w in toks[max(0, k - 4):k]]) or (
                prev in ("{", ",") and following in ("=", ",", "}")):
            for space in spaces:
                found.setdefault(space, set()).add(t)
    return found


def namespace_named(words):
    """The innermost namespace a head opens (`namespace a::b`), "" for none."""
    name, k = "", words.index("namespace") + 1 if "namespace" in words else len(words)
    while k < len(words) and re.match(r"^[A-Za-z_]\w*$", words[k]) and words[k] != "inline":
        name = words[k]
        k += 2 if k + 1 < len(words) and words[k + 1] == "::" else len(words)
    return name


PRAGMA = re.compile(r'^[ \t]*#[ \t]*pragma[ \t]+GCC[ \t]+diagnostic[ \t]+(\w+)(.*)$', re.M)


def left_in_force(text):
    """The diagnostic pragmas a file leaves in force for the files after it
    in a batch: a change of a warning not undone by a pop (under a push
    never popped too), or a pop of a state it did not push."""
    frames = [set()]
    for pragma in PRAGMA.finditer(text):
        what = pragma.group(1)
        if what == "push":
            frames.append(set())
        elif what == "pop" and len(frames) > 1:
            frames.pop()
        else:
            frames[-1].add(" ".join(pragma.group(0).split()))
    return frozenset().union(*frames)


def literal_suffixes(text):
    """The user-defined literal suffixes a file writes (`"a"s`, `10ms`)."""
    found, before = set(), None
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind == "id" and before is not None and before.lastgroup in ("raw", "str", "chr") \
                and before.end() == m.start():
            found.add(m.group())
        elif kind == "num" and not STANDARD_NUMBER.match(m.group()):
            found.add(re.search(r"[A-Za-z_]\w*$", m.group()).group())
        if kind not in ("ws", "delim"):
            before = m
    return found


# A number with a suffix of the language's own (or none).
STANDARD_NUMBER = re.compile(r"""^(?:
    (?:0[xX][0-9a-fA-F']+|0[bB][01']+|[0-9][0-9']*)(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?
  | (?:(?:[0-9']*\.[0-9']*|[0-9][0-9']*)(?:[eE][+-]?[0-9']+)?
     |0[xX][0-9a-fA-F'.]*[pP][+-]?[0-9']+)[fFlL]?
)$""", re.VERBOSE)


def declared_ahead(toks):
    """(Classes a file declares without defining them (`class C;`), those it
    defines, a nested one by its own name (`class Outer::Inner {`))."""
    ahead, defined = set(), set()
    for k in range(len(toks) - 2):
        if toks[k][1] in ("class", "struct", "union") and toks[k + 1][0] == "id":
            j = k + 1
            while j + 2 < len(toks) and toks[j + 1][1] == "::" and toks[j + 2][0] == "id":
                j += 2
            following = toks[j + 1][1] if j + 1 < len(toks) else ""
            if following == ";" and j == k + 1:
                ahead.add(toks[j][1])
            elif following in ("{", ":", "final"):
                defined.add(toks[j][1])
    return ahead - defined, defined


def operator_ids(toks):
    """Free operators and specialisations at namespace scope: {(what a source
    must write or use to need it, a type it takes)}. An operator is needed
    where its sign is written or a test's assertion compares; a
    specialisation where its template is named. And every name in a macro
    written at namespace scope, which may declare any of them."""
    found, through_macros, frames, head = set(), set(), [], []
    for k, (kind, t) in enumerate(toks):
        if t == "{":
            words = [w for _, w in head]
            frames.append("namespace" in words or words[:1] == ["extern"])
            head = []
            continue
        if t in ("}", ";"):
            if t == "}" and frames:
                frames.pop()
            head = []
            continue
        head.append((kind, t))
        if not all(frames):
            continue
        if re.match(r"^[A-Z][A-Z0-9_]*$", t) and k + 1 < len(toks) and toks[k + 1][1] == "(" and (
                len(head) == 1 or head[-2][1] == ")"):
            depth, j = 0, k + 1
            while j < len(toks):
                depth += {"(": 1, ")": -1}.get(toks[j][1], 0)
                if toks[j][0] == "id" and toks[j][1] not in KEYWORDS:
                    through_macros.add(toks[j][1])
                if depth == 0:
                    break
                j += 1
        elif t == "operator":
            j = k + 1
            sign = ""
            while j < len(toks) and toks[j][1] != "(":
                sign += toks[j][1]
                j += 1
            if sign in ("", ")"):
                continue
            depth, j = 1, j + 1
            while j < len(toks) and depth:
                depth += {"(": 1, ")": -1}.get(toks[j][1], 0)
                if toks[j][0] == "id" and toks[j][1] not in KEYWORDS:
                    found.add((sign, toks[j][1]))
                j += 1
        elif t == "template" and k + 2 < len(toks) and toks[k + 1][1] == "<" and toks[k + 2][1] == ">":
            j, named = k + 3, None
            while j < len(toks) and toks[j][1] not in ("{", ";", "("):
                if toks[j][0] == "id" and toks[j][1] not in KEYWORDS and named is None:
                    named = toks[j][1]
                elif toks[j][0] == "id" and toks[j][1] not in KEYWORDS:
                    found.add((named, toks[j][1]))
                j += 1
    return found, through_macros


COMPARING = re.compile(r"^(EXPECT|ASSERT)_(EQ|NE|LT|LE|GT|GE|THAT|PRED)")


def used(path, members_of):
    """(names a source uses and does not declare itself, those of them it
    takes from the standard library's namespace, the members it names,
    the names it uses unqualified).
    A name after a member access or a class of its own (members_of) is a
    member; one in an attribute names nothing."""
    with open(path, encoding="utf-8", errors="replace") as f:
        toks, _, _ = tokens(f.read())
    uses, standard, members, own, bare, attribute = set(), set(), set(), set(), set(), 0
    for k, (kind, t) in enumerate(toks):
        if kind == "op":
            # Signs of two characters come as two tokens.
            pair = toks[k + 1] if k + 1 < len(toks) else ("", "")
            uses.update((t, t + pair[1]) if pair[0] == "op" else (t,))
        elif kind == "id" and COMPARING.match(t):
            uses.update(("==", "!=", "<", "<=", ">", ">=", "<<"))
        if t == "[" and k + 1 < len(toks) and toks[k + 1][1] == "[":
            attribute += 1
        elif t == "]" and attribute and k + 1 < len(toks) and toks[k + 1][1] == "]":
            attribute -= 1
        if kind != "id" or t in KEYWORDS or attribute:
            continue
        prev_kind, prev = toks[k - 1] if k else ("", "")
        following = toks[k + 1][1] if k + 1 < len(toks) else ""
        if prev in (".", "->") or prev == "::" and k >= 2 and toks[k - 2][1] in members_of:
            members.add(t)
            continue
        if prev == "::" and k >= 2 and toks[k - 2][1] == "std":
            standard.add(t)
        typed = (prev_kind == "id" and (prev not in KEYWORDS or prev in TYPE_WORDS)) or prev in ("*", "&", "&&")
        if typed and following in ("=", ";", ",", ")", "[", "{", "(", ":") or (
                prev == "," and following in (";", "=", "[", "{")) or (
                prev in (">", ">>") and following in (";", "=", "[", "{", ",") and after_template(toks, k - 1)):
            own.add(t)
        uses.add(t)
        if prev != "::":
            bare.add(t)
    return uses - own, standard - own, members - own, bare - own


def after_template(toks, k):
    """Whether toks[k] closes a template's arguments (`vector<int>`), not a
    comparison."""
    depth = 0
    while k >= 0:
        t = toks[k][1]
        depth += {">": 1, ">>": 2, "<": -1}.get(t, 0)
        if depth <= 0:
            return k > 0 and toks[k - 1][0] == "id"
        if t in (";", "{", "}"):
            return False
        k -= 1
    return False


def compiler_dirs(args):
    dirs, k = [], 0
    while k < len(args):
        arg = args[k]
        for flag in ("-I", "-isystem", "-iquote"):
            if arg == flag and k + 1 < len(args):
                dirs.append(args[k + 1])
                k += 1
            elif arg.startswith(flag) and len(arg) > len(flag):
                dirs.append(arg[len(flag):])
        k += 1
    return dirs


def needs_parse(reader, batch, items):
    """{source: the names it uses that only the files before it bring}."""
    found = {}
    if not items:
        return found
    directory, args = items[0][1], items[0][2]
    dirs = [os.path.normpath(os.path.join(directory, d)) for d in compiler_dirs(args)]
    dirs += [d for d in reader.system_dirs(args[0] if not args[0].endswith("ccache") else args[1]) if d not in dirs]
    before = set()
    for source in batch:
        mine = reader.closure(source, tuple(dirs), args)
        if source in {item[0] for item in items}:
            # A class its headers only declare ahead is not theirs: where it
            # is named, a batch-mate's header may be what completes it.
            own_names = set().union(*(reader.read(p)[2] - reader.read(p)[3] for p in mine if reader.is_project(p)))
            names_used, standard, members, bare = used(source, own_names)
            own_system = [reader.read(p) for p in mine if not reader.is_project(p)]
            own_library = [read for p, read in zip([p for p in mine if not reader.is_project(p)], own_system)
                           if os.sep + "c++" + os.sep in p]
            own_ids = [reader.read(p)[1] for p in mine if p != source]
            own_reads = [reader.read(p) for p in mine if reader.is_project(p)]
            incomplete = set().union(*(read[3] for read in own_reads)) - set().union(*(read[6] for read in own_reads))
            theirs = set()
            for p in before - mine:
                _, ids, names, _, special, outer = reader.read(p)[:6]
                if reader.is_project(p):
                    # Its namespace's names that the source's headers lack,
                    # and operators or specialisations for the source's types.
                    theirs |= names_used & (names - own_names)
                    theirs |= {"%s for %s" % (sign, name) for sign, name in special
                               if name in names_used and sign in names_used}
                else:
                    theirs |= names_used & outer - own_names
                # A member none of its own files names comes from theirs, as
                # does a nested class they only declare ahead.
                theirs |= {"member " + name for name in members & ids
                           if not any(name in own for own in own_ids) or name in incomplete}
            # A name its own standard headers declare too is its own; one it
            # takes from std only if a header of the C++ library declares it
            # outside its classes (not a member of the same name).
            theirs = {name for name in theirs if not any(
                name in (read[5] if name in standard else read[2])
                for read in (own_library if name in standard else own_system))}
            with open(source, encoding="utf-8", errors="replace") as f:
                suffixes = literal_suffixes(f.read())
            theirs |= leaned_on([reader.read(p) for p in before - mine], [reader.read(p) for p in mine],
                                [reader.read(p) for p in mine if reader.is_project(p) and p != source], bare,
                                suffixes)
            if theirs:
                found[source] = theirs
        before |= mine
    return found


def leaned_on(their_reads, own_reads, own_project, bare, suffixes):
    """What a source takes from the using lines and diagnostic pragmas of the
    files before it (their_reads) that its own files (own_reads; its
    project headers own_project) lack: a name of a namespace they use, or
    a name they declare with using, that it names unqualified and its own
    files neither declare outside any namespace, nor bring with a using
    line of their own, nor name only inside a class (a member); a
    namespace they use whose literal operators (`std::chrono_literals`)
    may be what the literal suffixes it writes call; a pragma they leave
    in force (what it silences, only the compiler tells)."""
    own_usings = set().union(*(read[8] for read in own_reads))
    theirs = set().union(*(read[8] for read in their_reads)) - own_usings
    found = set()
    if theirs:
        reads = their_reads + own_reads
        own = set().union(*(read[7].get("", set()) for read in own_reads),
                          *(brought(using, reads) for using in own_usings), *(read[10] for read in own_project))
        for using in theirs:
            found |= {"%s through using %s" % (name, using) for name in bare & brought(using, reads) - own}
        # A suffix is no name the reading collects: its operator may be
        # any such namespace's.
        found |= {"literal suffix %s through using %s" % (suffix, using)
                  for using in theirs if using.startswith("namespace ")
                  for suffix in suffixes}
    pragmas = set().union(*(read[9] for read in their_reads)) - set().union(*(read[9] for read in own_reads))
    return found | {"the " + pragma for pragma in pragmas}


def brought(using, reads):
    """The names a using line ("namespace x" or "x::y") brings, as reads
    declare them."""
    name = using.rpartition("::")[2]
    if using.startswith("namespace "):
        return set().union(*(read[7].get(name.replace("namespace ", ""), set()) for read in reads))
    return {name}


def check(item, launcher):
    source, directory, args = item[:3]
    run = subprocess.run(launcher + args, cwd=directory, capture_output=True, text=True)
    return source, run.returncode, run.stderr


def main():
    argv = sys.argv[1:]
    options = {"--jobs": str(os.cpu_count() or 2), "--launcher": ""}
    for name in options:
        if name in argv:
            at = argv.index(name)
            options[name] = argv[at + 1]
            del argv[at:at + 2]
    every = "--all" in argv
    argv = [arg for arg in argv if arg != "--all"]
    if len(argv) != 1:
        sys.exit(__doc__)
    items, batches = batched(argv[0])
    launcher = [options["--launcher"]] if options["--launcher"] else []
    unlinked = [found for batch in batches for found in redeclared(batch)]
    for source, name, earlier in unlinked:
        print("%s would not link on its own: it declares %s again, which %s before it in its batch declares "
              "itself; in the batch the declaration is that file's, alone it is left undefined" %
              (source, name, earlier))
    if not every:
        reader = Reader(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        chosen = {}
        for number, batch in enumerate(batches):
            chosen.update(needs_parse(reader, batch, [item for item in items if item[3] == number]))
        read = len(items)
        items = [item for item in items if item[0] in chosen]
        print("%d of %d sources after the first of a batch name what only a file before them brings: parsed alone" %
              (len(items), read))
    failed = []
    with ThreadPoolExecutor(max_workers=int(options["--jobs"])) as pool:
        for source, code, errors in pool.map(lambda item: check(item, launcher), items):
            if code != 0:
                failed.append(source)
                print("%s does not compile on its own:\n%s" % (source, "\n".join(errors.splitlines()[:12])))
    print("%d sources parsed alone, %d compile on their own; %d would not link on their own" %
          (len(items), len(items) - len(failed), len({source for source, _, _ in unlinked})))
    sys.exit(1 if failed or unlinked else 0)


if __name__ == "__main__":
    main()
