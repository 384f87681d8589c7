#!/usr/bin/env python3
"""Writes docs/HEADERS.md from the public headers that `cmake --install` installs.

    python3 scripts/headers_md.py           # rewrite docs/HEADERS.md
    python3 scripts/headers_md.py --check   # exit 1, showing the difference, when it is not current

The installed headers are the *.hpp files under the folders of the top CMakeLists.txt's
install(DIRECTORY ...) commands, less their `PATTERN "name" EXCLUDE` entries. For each header the
list gives the first sentence of its leading comment (the comment above `#pragma once`), its
namespace, its types, its routines (functions, and the public member functions of its types as
Type::name) and its data (variables and constants at namespace scope); what stands in a namespace
named `detail` or ending in `_detail` is left out (a header that holds nothing else names that
namespace). The sentences of the leading comments that say
whether a header's routines take periodic images are gathered in a section of their own.
Standard library only.
"""

import difflib
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "docs" / "HEADERS.md"

SECTIONS = {
    "platform": "Platform",
    "toolbox/text": "Text and console",
    "toolbox/molecules/structure_files": "Structure files",
    "toolbox/maths": "Numerics",
    "toolbox/molecules/analysis": "Structure analysis and simulation",
    "toolbox/molecules/electronic": "Electronic-structure files",
}

# A sentence of a leading comment that says whether distances take periodic images, and the
# words of a routine's own comment that say it does.
PERIODIC = re.compile(r"periodic images?|minimum.image|by whole edges", re.IGNORECASE)
IMAGES = re.compile(r"periodic image|minimum.image|whole edges|\bwrap", re.IGNORECASE)

HEAD = """\
# Public headers

Every header that `cmake --install` installs, with the first sentence of its own leading comment,
its namespace, the types it declares, its routines (functions, and the public member functions
of its types as `Type::name`) and its data (variables and constants at namespace scope).
Include a header by its folder (in the section title) and name, e.g.
`#include "toolbox/maths/sorting.hpp"`. Helpers of `detail` namespaces are left out (a header
that holds nothing else names its `detail` namespace). `python3 scripts/headers_md.py` writes
this file from the headers themselves; CI fails when the committed file differs from what it
writes.
"""

PERIODIC_HEAD = """\
## Periodic images

Which routines take periodic images and which do not, in the words of the leading comment of
every header that speaks of them (its first sentence, and each sentence that names periodic
images, the minimum image or whole edges). The routines are those whose own comment speaks of
periodic or minimum images, wrapping or whole edges, or all of the header's where none does.

| header | what its comment says | routines |
|---|---|---|
"""


def installed_headers():
    """The installed headers, as paths relative to ROOT, in the order of SECTIONS."""
    cmake = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    headers = []
    for m in re.finditer(r"install\(\s*DIRECTORY\s+(\S+)([^)]*)\)", cmake):
        folder, rest = m.group(1), m.group(2)
        excluded = set(re.findall(r'PATTERN\s+"([^"]+)"\s+EXCLUDE', rest))
        for path in (ROOT / folder).rglob("*.hpp"):
            if path.name not in excluded:
                headers.append(path.relative_to(ROOT).as_posix())
    order = list(SECTIONS)

    def key(h):
        folder = h.rsplit("/", 1)[0]
        return (order.index(folder) if folder in order else len(order), folder, h)

    return sorted(headers, key=key)


def leading_comment(text):
    """The lines of the // comment before `#pragma once`, without their slashes."""
    lines = []
    for line in text.splitlines():
        if line.startswith("#pragma once"):
            break
        if line.startswith("//"):
            lines.append(line[2:])
    return lines


def first_sentence(comment):
    """The first sentence of the leading comment, on one line. A sentence that ends in a colon at
    the end of a line takes the indented lines after it (a list or an example) as its end."""
    text = []
    for i, line in enumerate(comment):
        stripped = line.strip()
        if not stripped:
            break
        text.append(stripped)
        joined = " ".join(text)
        end = re.search(r"\.(\s|$)", joined)
        if end:
            return joined[: end.start() + 1]
        if stripped.endswith(":"):
            block = []
            for more in comment[i + 1 :]:
                if more.startswith("   "):
                    block.append(more.strip())
                else:
                    break
            if block:
                tail = " ".join(block)
                if tail.startswith('"') and tail.endswith('"'):
                    tail = "`" + tail[1:-1] + "`"
                else:
                    tail = re.sub(r"\s+", " ", tail)
                return joined + " " + tail + "."
    return " ".join(text)


def sentences(comment):
    """Every sentence of the leading comment, each on one line."""
    flat = " ".join(line.strip() for line in comment)
    flat = re.sub(r"\s+", " ", flat).strip()
    return [s for s in re.split(r"(?<=\.)\s+(?=[A-Z(])", flat) if s]


def own_comments(text, names):
    """The routines among `names` whose own comment (the // lines just above their first
    declaration, template and requires lines between them passed over) speaks of images."""
    lines = text.splitlines()
    chosen = []
    for full in names:
        name = full.split("::")[-1]
        for k, line in enumerate(lines):
            if line.lstrip().startswith("//") or not re.search(r"\b" + re.escape(name) + r"\s*\(", line):
                continue
            above, j = [], k - 1
            while j >= 0 and re.match(r"\s*(template\b|requires\b)", lines[j]):
                j -= 1
            while j >= 0 and lines[j].lstrip().startswith("//"):
                above.append(lines[j])
                j -= 1
            if IMAGES.search(" ".join(above)):
                chosen.append(full)
            break
    return chosen


def strip_code(text):
    """The code without comments, preprocessor lines, and string and character literals."""
    literal = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)

    def blank(m):
        t = m.group(0)
        return '""' if t[0] == '"' else "''" if t[0] == "'" else " "

    text = re.sub(r'R"\((.*?)\)"', '""', text, flags=re.DOTALL)
    text = literal.sub(blank, text)
    return re.sub(r"^\s*#[^\n]*", " ", text, flags=re.MULTILINE)


TOKEN = re.compile(r"[A-Za-z_]\w*|::|\d[\w.']*|\S")


def drop_templates(tokens):
    """The tokens less every `template <...>` head and `requires (...)` clause."""
    out, i = [], 0
    while i < len(tokens):
        if tokens[i] == "template" and i + 1 < len(tokens) and tokens[i + 1] == "<":
            depth, i = 0, i + 1
            while i < len(tokens):
                if tokens[i] in "<([":
                    depth += 1
                elif tokens[i] in ">)]":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            i += 1
            continue
        if tokens[i] == "requires" and i + 1 < len(tokens) and tokens[i + 1] == "(":
            depth, i = 0, i + 1
            while i < len(tokens):
                depth += tokens[i] == "("
                depth -= tokens[i] == ")"
                i += 1
                if depth == 0:
                    break
            continue
        out.append(tokens[i])
        i += 1
    return out


def name_before_paren(stmt):
    """The name of a function declared by the statement, or None."""
    depth = 0
    for i, t in enumerate(stmt):
        if t in "<":
            depth += 1
        elif t in ">" and depth:
            depth -= 1
        elif t == "=" and depth == 0:
            return None
        elif t == "(" and depth == 0:
            if i == 0 or not re.match(r"[A-Za-z_]\w*$", stmt[i - 1]):
                return None
            name = stmt[i - 1]
            if i >= 2 and stmt[i - 2] in ("operator", "~"):
                return None
            if name in ("operator", "static_assert", "decltype", "alignas", "sizeof"):
                return None
            return name
    return None


def split_declarators(stmt):
    """The names of a declaration of several variables (`extern double a, b, c;`)."""
    names, depth, current = [], 0, []
    for t in stmt:
        if t in "<([{":
            depth += 1
        elif t in ">)]}":
            depth -= 1
        if t == "," and depth == 0:
            names.append(current)
            current = []
        else:
            current.append(t)
    names.append(current)
    out = []
    for part in names:
        cut = len(part)
        for i, t in enumerate(part):
            if t in ("=", "[", "{"):
                cut = i
                break
        idents = [t for t in part[:cut] if re.match(r"[A-Za-z_]\w*$", t)]
        if idents:
            out.append(idents[-1])
    return out


def inside_expression(stmt):
    """Whether a `{` after these tokens opens a braced value rather than a body: inside
    parentheses, or a member's braced initial value in a constructor's initializer list."""
    depth, init_list = 0, False
    for k, t in enumerate(stmt):
        depth += t in "(["
        depth -= t in ")]"
        if t == ":" and depth == 0 and k and stmt[k - 1] == ")":
            init_list = True
    if depth > 0:
        return True
    last = stmt[-1] if stmt else ""
    return init_list and re.match(r"[A-Za-z_]\w*$", last) and last not in ("const", "noexcept", "override", "final")


def parse(code):
    """Types, routines and data of one header, each as (namespace path, name)."""
    tokens = drop_templates(TOKEN.findall(strip_code(code)))
    found = {"types": [], "routines": [], "data": []}
    # Scope stack entries: ("namespace", name) / ("class", name, public?) / ("skip",)
    scopes = []
    stmt = []

    def namespace_path():
        return "::".join(s[1] for s in scopes if s[0] == "namespace")

    def hidden():
        return any(s[0] == "skip" for s in scopes) or any(
            s[0] == "namespace" and (s[1] == "detail" or s[1].endswith("_detail")) for s in scopes
        ) or any(s[0] == "class" and not s[2] for s in scopes)

    def class_path():
        return "::".join(s[1] for s in scopes if s[0] == "class")

    def record(kind, name):
        if hidden():
            return
        owner = class_path()
        full = owner + "::" + name if owner else name
        entry = (namespace_path(), full)
        if entry not in found[kind]:
            found[kind].append(entry)

    i = 0
    while i < len(tokens):
        t = tokens[i]
        in_class = bool(scopes) and scopes[-1][0] == "class"
        if in_class and t in ("public", "private", "protected") and i + 1 < len(tokens) and tokens[i + 1] == ":":
            kind, name, _ = scopes[-1]
            scopes[-1] = (kind, name, t == "public")
            stmt = []
            i += 2
            continue
        if t == "{" and inside_expression(stmt):
            depth = 0
            while i < len(tokens):
                depth += tokens[i] == "{"
                depth -= tokens[i] == "}"
                stmt.append(tokens[i])
                i += 1
                if depth == 0:
                    break
            continue
        if t == "{":
            head = stmt
            stmt = []
            if len(head) >= 2 and head[0] == "namespace":
                for part in [x for x in head[1:] if x != "::"]:
                    scopes.append(("namespace", part))
                scopes.append(("close", len([x for x in head[1:] if x != "::"])))
            elif head and head[0] == "namespace":
                scopes.append(("skip",))
            elif head[:1] in (["struct"], ["class"], ["union"]) and len(head) >= 2 and "(" not in head and "=" not in head:
                name = head[1]
                record("types", name)
                scopes.append(("class", name, head[0] != "class"))
            elif head[:1] == ["enum"]:
                names = [x for x in head[1:] if x not in ("class", "struct") and re.match(r"[A-Za-z_]\w*$", x)]
                if names:
                    record("types", names[0])
                scopes.append(("skip",))
            else:
                name = name_before_paren(head) if head else None
                if name and head[0] not in ("friend",):
                    owner = class_path().split("::")[-1] if class_path() else None
                    if name != owner:
                        record("routines", name)
                elif head and not in_class and not any(s[0] == "class" for s in scopes):
                    for n in split_declarators([x for x in head if x not in ("extern", "inline", "constexpr", "const", "static")]):
                        record("data", n)
                scopes.append(("skip",))
            i += 1
            continue
        if t == "}":
            if scopes:
                top = scopes.pop()
                if top[0] == "close":
                    for _ in range(top[1]):
                        scopes.pop()
            stmt = []
            i += 1
            # `struct X {...} x;` and `int a{1};` end at the semicolon after the brace.
            if i < len(tokens) and tokens[i] == ";":
                i += 1
            continue
        if t == ";":
            head = stmt
            stmt = []
            i += 1
            if any(s[0] == "skip" for s in scopes) or not head:
                continue
            if head[0] in ("using", "typedef"):
                if head[0] == "using" and len(head) >= 3 and head[2] == "=" and not in_class:
                    record("types", head[1])
                continue
            if head[0] in ("friend", "static_assert") or head[:1] in (["struct"], ["class"]) and len(head) == 2:
                continue
            name = name_before_paren(head)
            if name:
                owner = class_path().split("::")[-1] if class_path() else None
                if name != owner:
                    record("routines", name)
            elif not any(s[0] == "class" for s in scopes):
                for n in split_declarators([x for x in head if x not in ("extern", "inline", "constexpr", "const", "static")]):
                    record("data", n)
            continue
        stmt.append(t)
        i += 1
    return found


def code_list(names):
    return ", ".join("`" + n + "`" for n in names)


def row_items(found):
    spaces = {ns for kind in found.values() for ns, _ in kind}
    single = len(spaces) == 1
    namespace = next(iter(spaces)) if single else ""

    def names(kind):
        return [n if single or not ns else ns + "::" + n for ns, n in found[kind]]

    parts = []
    types, routines, data = names("types"), names("routines"), names("data")
    if types:
        parts.append("types " + code_list(types))
    if routines:
        parts.append(code_list(routines))
    if data:
        parts.append("data " + code_list(data))
    return namespace, "; ".join(parts), routines


def cell(text):
    return text.replace("|", "\\|")


def generate():
    out = [HEAD]
    notes = []
    folder = None
    for header in installed_headers():
        here = header.rsplit("/", 1)[0]
        if here != folder:
            folder = here
            title = SECTIONS.get(folder, folder)
            out.append(f"\n## {title} (`{folder}/`)\n\n")
            out.append("| header | what it holds | namespace | types and routines |\n|---|---|---|---|\n")
        text = (ROOT / header).read_text(encoding="utf-8")
        comment = leading_comment(text)
        namespace, items, routines = row_items(parse(text))
        if not items:
            # A header that holds only helpers of a detail namespace says so, rather than nothing.
            inner = re.search(r"^namespace\s+([\w:]*detail)\s*\{", strip_code(text), re.MULTILINE)
            if inner:
                namespace, items = inner.group(1), "helpers of other headers' routines only"
        name = header.rsplit("/", 1)[1]
        ns = f"`{namespace}`" if namespace else ""
        out.append(f"| `{name}` | {cell(first_sentence(comment))} | {ns} | {cell(items)} |\n")
        every = sentences(comment)
        said = [s for s in every[1:] if PERIODIC.search(s)]
        if said or every and PERIODIC.search(every[0]):
            said = [every[0]] + said
            taking = own_comments(text, routines) or routines
            notes.append(f"| `{header}` | {cell(' '.join(said))} | {cell(code_list(taking))} |\n")
    if notes:
        out.append("\n" + PERIODIC_HEAD)
        out.extend(notes)
    return "".join(out)


def main(argv):
    made = generate()
    if argv[1:] == ["--check"]:
        sys.stdout.reconfigure(errors="replace")
        committed = OUTPUT.read_text(encoding="utf-8") if OUTPUT.exists() else ""
        if committed != made:
            sys.stdout.writelines(
                difflib.unified_diff(
                    committed.splitlines(True), made.splitlines(True), "docs/HEADERS.md (committed)",
                    "docs/HEADERS.md (from the headers)"
                )
            )
            print("docs/HEADERS.md differs from the headers: run python3 scripts/headers_md.py")
            return 1
        return 0
    if argv[1:]:
        print(__doc__.split("\n\n")[1])
        return 2
    OUTPUT.write_text(made, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
