#!/usr/bin/env python3
"""Groups a test program's sources into batches that compile as one unit.

usage: unitybatches.py <batch size> <source>...
Prints one line per batched source, "<batch number> <source>"; sources that
must compile alone are left out.

Files of one batch share a scope, so two files may share a batch only when
neither could change what the other means:
- no name that one declares at namespace scope (helpers in anonymous
  namespaces, file statics, classes, constants) and the other declares or
  reads from a project header: a clash would not compile, and two overloads
  of one name could silently pick each other's;
- no name that one declares itself and the other declares again as a
  function or extern variable in a function's body: there it would take the
  first one's linkage (a file static's) and alone it would not link;
- the same `using namespace` directives at file scope;
- a file that defines a macro compiles alone (a macro set before an include
  would miss a header the batch already read).
The reading is lexical and errs towards keeping files apart.
"""
import os
import re
import sys

KEYWORDS = set("""alignas alignof and asm auto bool break case catch char char16_t char32_t class
const consteval constexpr constinit const_cast continue decltype default delete do double dynamic_cast
else enum explicit export extern false final float for friend goto if inline int long mutable namespace
new noexcept not nullptr operator or override private protected public register reinterpret_cast return
short signed sizeof static static_assert static_cast struct switch template this thread_local throw
true try typedef typeid typename union unsigned using virtual void volatile wchar_t while""".split())

# Keywords that end the type of a declaration.
TYPE_WORDS = set("auto bool char char16_t char32_t double float int long short signed unsigned void wchar_t".split())

# Test macros whose first argument names nothing at namespace scope.
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE",
               "TYPED_TEST_SUITE_P", "REGISTER_TYPED_TEST_SUITE_P", "INSTANTIATE_TEST_SUITE_P",
               "INSTANTIATE_TYPED_TEST_SUITE_P", "GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST"}

TOKEN = re.compile(r"""
    (?P<raw>R"(?P<delim>[^(\s]*)\((?:.|\n)*?\)(?P=delim)")
  | (?P<str>"(?:\\.|[^"\\\n])*")
  | (?P<chr>'(?:\\.|[^'\\\n])*')
  | (?P<comment>//[^\n]*|/\*(?:.|\n)*?\*/)
  | (?P<pre>^[ \t]*\#(?:[^\n]*\\\n)*[^\n]*)
  | (?P<num>\.?[0-9](?:[0-9A-Za-z_.']|[eEpP][+-])*)
  | (?P<id>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<op>::|->|<<|>>|[^\sA-Za-z0-9_])
  | (?P<ws>\s+)
""", re.VERBOSE | re.MULTILINE)


def tokens(text):
    """(tokens, macros defined, files included with quotes)."""
    out, macros, includes = [], [], []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("ws", "comment", "delim"):
            continue
        if kind == "pre":
            define = re.match(r"\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)", m.group())
            if define:
                macros.append(define.group(1))
            include = re.match(r'\s*#\s*include\s*"([^"]+)"', m.group())
            if include:
                includes.append(include.group(1))
            continue
        if kind in ("raw", "str", "chr", "num"):
            out.append(("lit", m.group()))
        else:
            out.append((kind, m.group()))
    return out, macros, includes


def skip_balanced(toks, i, opening, closing):
    """toks[i] is the opening token; returns the index after its partner."""
    depth = 0
    while i < len(toks):
        t = toks[i][1]
        if t == opening:
            depth += 1
        elif t == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def strip_templates(stmt):
    """The statement without its leading template parameter lists and attributes."""
    words = list(stmt)
    while len(words) >= 2 and words[0][1] == "[" and words[1][1] == "[":
        words = words[skip_balanced(words, 0, "[", "]"):]
    while len(words) >= 2 and words[0][1] == "template" and words[1][1] == "<":
        depth, j = 0, 1
        while j < len(words):
            if words[j][1] == "<":
                depth += 1
            elif words[j][1] == ">":
                depth -= 1
                if depth == 0:
                    break
            elif words[j][1] == ">>":
                depth -= 2
                if depth <= 0:
                    break
            j += 1
        words = words[j + 1:]
    return words


def declared_name(stmt):
    """The name a namespace-scope statement declares, if any."""
    words = strip_templates(stmt)
    if not words or words[0][1] in TEST_MACROS:
        return []
    texts = [w[1] for w in words]
    if texts[0] == "using":
        if len(texts) > 1 and texts[1] == "namespace":
            return []
        if "=" in texts:
            # The same alias may be declared again; it is kept with its meaning.
            return [texts[1] + " = " + " ".join(texts[texts.index("=") + 1:]).rstrip(" ;")]
        # A using-declaration brings a header's name into this scope, where
        # it meets the names of the other files of a batch.
        qualified = "".join(texts[1:]).rstrip(";")
        return [qualified.rsplit("::", 1)[-1] + " = using " + qualified] if "::" in qualified else []
    if texts[0] == "typedef":
        ids = [w[1] for w in words if w[0] == "id"]
        return ids[-1:]
    for k, w in enumerate(texts):
        if w in ("(", "=", "[", ";", ","):
            break
        if w in ("class", "struct", "union", "enum"):
            rest = [x for x in words[k + 1:] if x[0] == "id" and x[1] not in ("class", "struct", "final")]
            if rest and k + 2 < len(words) and words[k + 2][1] == "<":
                return []  # a specialisation of a template declared elsewhere
            return [rest[0][1]] if rest else []
    if words[0][0] == "id" and len(words) > 1 and words[1][1] == "(" and words[0][1].isupper() \
            and words[0][1] not in KEYWORDS:
        # A macro at namespace scope: its name and its first argument.
        if words[0][1] in TEST_MACROS:
            return []
        args = [w[1] for w in words[2:4] if w[0] == "id"]
        return [words[0][1]] + args[:1]
    name, angle = None, 0
    for k, w in enumerate(words):
        if w[1] in ("<", ">", ">>"):
            angle += {"<": 1, ">": -1, ">>": -2}[w[1]]
            continue
        if angle > 0:
            continue
        if w[1] in ("(", "=", "[", ";", "{", ","):
            break
        if w[1] == "operator":
            name = "operator" + "".join(x[1] for x in words[k + 1:k + 3] if x[1] != "(")
            break
        if w[0] == "id" and w[1] not in KEYWORDS:
            name = w[1]
    return [name] if name else []


def scan(path):
    """(names declared at namespace scope, using-directives, macros, includes)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        toks, macros, includes = tokens(f.read())
    names, usings = set(), set()
    redeclared = declared_in_blocks(toks)
    i, stmt = 0, []
    while i < len(toks):
        kind, t = toks[i]
        if t == "{":
            head = [x[1] for x in stmt]
            if "namespace" in head or (head[:1] == ["extern"] and len(stmt) == 2 and stmt[1][0] == "lit"):
                # Namespaces and linkage blocks: their contents are at namespace scope.
                stmt = []
                i += 1
                continue
            names.update(declared_name(stmt))
            i = skip_balanced(toks, i, "{", "}")
            # After a function body the statement is over; after a class body
            # or an initializer its declarators follow.
            head = [x[1] for x in strip_templates(stmt)]
            before_call = head[:head.index("(")] if "(" in head else head
            if not any(k in before_call for k in ("=", "class", "struct", "union", "enum")):
                stmt = []
            continue
        if t == "}":
            stmt = []
            i += 1
            continue
        if t == ";":
            head = [x[1] for x in stmt]
            if head[:2] == ["using", "namespace"]:
                usings.add("".join(head[2:]))
            else:
                names.update(declared_name(stmt + [toks[i]]))
            stmt = []
            i += 1
            continue
        if t == "(" and stmt and stmt[-1][1] in TEST_MACROS:
            i = skip_balanced(toks, i, "(", ")")
            stmt.append(("lit", "()"))
            continue
        stmt.append(toks[i])
        i += 1
    return names, usings, macros, includes, redeclared


def declared_in_blocks(toks):
    """Names declared in a function's body as functions or extern variables:
    `int Twice(int);`, `extern int count;`. Read loosely (a local object
    built with arguments looks the same), which only keeps files apart."""
    found, frames, head = set(), [], []
    for k, (kind, t) in enumerate(toks):
        if t == "{":
            words = [w for _, w in head]
            if frames and frames[-1]:
                frames.append(True)
            elif any(w in ("class", "struct", "union", "enum", "namespace", "extern") for w in words):
                frames.append(False)
            else:
                # A body after a parameter list, its qualifiers or a try.
                frames.append(")" in words and words[-1] not in ("=", ",", "(") or words[-1:] == ["try"])
            head = []
            continue
        if t == "}":
            if frames:
                frames.pop()
            head = []
            continue
        if t == ";":
            head = []
            continue
        head.append((kind, t))
        if not frames or not frames[-1] or kind != "id" or t in KEYWORDS or k + 1 >= len(toks):
            continue
        # One declarator's * or & (a && is read as two & and is no type).
        before = k - 1 if toks[k - 1][1] not in ("*", "&") else k - 2
        prev_kind, prev = toks[before]
        typed = prev_kind == "id" and (prev not in KEYWORDS or prev in TYPE_WORDS)
        following = toks[k + 1][1]
        if typed and (following == "(" or (following in (";", "[") and ("id", "extern") in head)):
            found.add(t)
    return found


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_headers = {}


def header(path):
    """What a header and the headers it includes with quotes bring into a file:
    {name: {where it comes from}} and using-directives."""
    if path in _headers:
        return _headers[path]
    _headers[path] = ({}, set())  # an include cycle adds nothing
    names, usings, macros, includes, _ = scan(path)
    decls = {}
    for name in list(names) + macros:
        decls.setdefault(name.partition(" = ")[0], set()).add(path)
    for sub in resolve(path, includes):
        sub_decls, sub_usings = header(sub)
        for name, origins in sub_decls.items():
            decls.setdefault(name, set()).update(origins)
        usings |= sub_usings
    _headers[path] = (decls, usings)
    return _headers[path]


def add(decls, name, origin):
    # An alias means the same wherever it is declared with the same meaning.
    bare, _, meaning = name.partition(" = ")
    decls.setdefault(bare, set()).add("= " + meaning if meaning else origin)


def resolve(path, includes):
    found = []
    for include in includes:
        for base in (ROOT, os.path.dirname(path)):
            candidate = os.path.normpath(os.path.join(base, include))
            if os.path.isfile(candidate):
                found.append(candidate)
                break
    return found


def declarations(path):
    """(declarations {name: origins}, using-directives, must compile alone,
    names it declares as functions or extern variables in a function's body)."""
    names, usings, macros, includes, redeclared = scan(path)
    decls = {}
    for name in names:
        add(decls, name, path)
    usings = set(usings)
    for sub in resolve(path, includes):
        sub_decls, sub_usings = header(sub)
        for name, origins in sub_decls.items():
            decls.setdefault(name, set()).update(origins)
        usings |= sub_usings
    return decls, frozenset(usings), bool(macros), redeclared


def shareable(origins):
    # One origin, or headers only, or headers and one using-declaration of a name.
    own = [origin for origin in origins if origin not in _headers]
    return len(origins) == 1 or not own or (len(own) == 1 and own[0].startswith("= using "))


class Unit:
    """A file, or a batch of files, as the batching sees it: its using-
    directives, what it declares and reads from project headers, the names
    its files declare themselves, and those they declare as functions or
    extern variables in a function's body."""

    def __init__(self, path):
        self.decls, self.usings, self.alone, self.redeclared = declarations(path)
        self.own = {name for name, origins in self.decls.items() if path in origins}
        self.decls = {name: set(origins) for name, origins in self.decls.items()}
        self.files = [path]

    def fits(self, other):
        # A name both see must come from headers or be the same alias; and
        # neither declares a function or variable again, in a block too,
        # that the other declares itself: the declaration would take the
        # batch-mate's linkage (its file static's) and not link alone.
        return self.usings == other.usings and all(
            shareable(self.decls[name] | origins) for name, origins in other.decls.items() if name in self.decls) \
            and not (self.own & other.redeclared) and not (other.own & self.redeclared)

    def join(self, other):
        for name, origins in other.decls.items():
            self.decls.setdefault(name, set()).update(origins)
        self.own |= other.own
        self.redeclared |= other.redeclared
        self.files += other.files
        other.files = []


def main():
    size = int(sys.argv[1])
    batches = []
    for path in sorted(sys.argv[2:], key=lambda p: p.rsplit("/", 1)[-1]):
        unit = Unit(path)
        if unit.alone or size < 2:
            continue
        for batch in batches:
            if len(batch.files) < size and batch.fits(unit):
                batch.join(unit)
                break
        else:
            batches.append(unit)
    # A file left alone joins the smallest batch it fits, even a full one.
    for single in [b for b in batches if len(b.files) == 1]:
        others = sorted((b for b in batches if b is not single and b.files and b.fits(single)),
                        key=lambda b: len(b.files))
        if others:
            others[0].join(single)
    for number, batch in enumerate(batches):
        if len(batch.files) > 1:
            for path in batch.files:
                print(number, path)


if __name__ == "__main__":
    main()
