#!/usr/bin/env python3
"""Refuses batched sources whose `using` would reach their batch mates.

A batch includes its sources one after another, so a using-directive, a
using-declaration or a using-enum-declaration at namespace scope reaches
every source after it in the batch: what a source means would then depend
on its neighbours. A source keeps them inside a namespace of its own, named
after the file (`lzss_test.cpp` -> `namespace lzss_test { ... }`), or inside
a function or class. The unnamed namespace is one per batch, so it does not
count as the file's own.

The check reads tokens, not lines: comments, string and character literals
(raw ones too) and preprocessor lines are skipped, and braces are counted,
so indentation and the way a namespace is closed do not matter. Alias
declarations (`using Name = Type;`) declare a name like any other
declaration and are left alone.

Usage: leakingUsing.py FILE...   exit 1, with the places, when one leaks.
"""
import os
import re
import sys
from pathlib import Path

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')


def own_namespace(path):
    """The file's own namespace: its name up to the first dot, as an identifier."""
    stem = Path(path).name.split(".")[0]
    name = re.sub(r"[^A-Za-z0-9_]", "_", stem)
    return "_" + name if name[:1].isdigit() else name


def tokens(text):
    """(token, line) pairs of the text, without comments, literals or preprocessor lines."""
    i, line, at_line_start = 0, 1, True
    length = len(text)
    while i < length:
        c = text[i]
        if c == "\n":
            line, at_line_start, i = line + 1, True, i + 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < length and text[i] != "\n":
                if text[i] == "\\" and text.startswith("\n", i + 1):
                    line += 1
                    i += 1
                i += 1
            continue
        at_line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = length if end < 0 else end
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = length if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            continue
        raw = RAW_STRING.match(text, i)
        if raw:
            end = text.find(")" + raw.group(1) + '"', raw.end())
            end = length if end < 0 else end + len(raw.group(1)) + 2
            line += text.count("\n", i, end)
            i = end
            continue
        if c in "\"'":
            i += 1
            while i < length and text[i] != c and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            i += 1
            continue
        if c.isdigit():
            # A number, digit separators included.
            i += 1
            while i < length and (text[i].isalnum() or text[i] in "_.'"):
                i += 1
            continue
        word = IDENTIFIER.match(text, i)
        if word:
            yield word.group(), line
            i = word.end()
            continue
        if text.startswith("::", i):
            yield "::", line
            i += 2
            continue
        yield c, line
        i += 1


def leaks(path):
    """Lines of the file where a using-directive or -declaration reaches past it."""
    own = own_namespace(path)
    toks = list(tokens(Path(path).read_text(encoding="utf-8", errors="replace")))
    scopes = []  # per open brace: the namespace names it opens, or None for any other block
    found = []
    i = 0
    while i < len(toks):
        tok, line = toks[i]
        if tok == "namespace" and (i == 0 or toks[i - 1][0] != "using"):
            names, j = [], i + 1
            while j < len(toks) and toks[j][0] not in "{;=":
                if toks[j][0] not in ("::", "inline"):
                    names.append(toks[j][0])
                j += 1
            if j < len(toks) and toks[j][0] == "{":
                scopes.append(names or ["(unnamed)"])
                i = j + 1
                continue
        elif tok == "{":
            linkage = i > 0 and toks[i - 1][0] == "extern"
            scopes.append([] if linkage else None)
        elif tok == "}":
            if scopes:
                scopes.pop()
        elif tok == "using" and at_namespace_scope(scopes) and not in_own(scopes, own):
            if not is_alias(toks, i):
                found.append(line)
        i += 1
    return found


def at_namespace_scope(scopes):
    return all(scope is not None for scope in scopes)


def in_own(scopes, own):
    return any(own in scope for scope in scopes)


def is_alias(toks, i):
    """Whether the `using` at i declares an alias: `using Name = Type;`."""
    for tok, _ in toks[i + 1:]:
        if tok == "=":
            return True
        if tok in (";", "{", "}"):
            return False
    return False


def main(paths):
    places = [f"{os.path.relpath(path)}:{line}" for path in paths for line in leaks(path)]
    if places:
        print("A `using` at namespace scope would reach the other sources of the batch of:")
        for place in places:
            print(f"  {place}")
        print("Keep it in a namespace named after the file, in a function or class, "
              "or compile the file alone (cmake/standaloneSources.cmake).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
