#!/usr/bin/env python3
"""Generates the message codec from messages.table.

Usage: generate.py TABLE OUTDIR [--corpus DIR]

Writes into OUTDIR:
  messageRecords.h         every record as a plain struct, the message ids
  codecTable_<d>.cpp       for each deliverable d: the encoders and decoders
                           of the layouts it carries and its id table
  codecShapes.cpp          the wire shape of every id, for the tests
With --corpus, also writes one valid message per id into DIR: the seeds of
the decoder's fuzz target in fuzz/corpus/codec_decode/ are made this way.

Records with the same field kinds share one layout: one encoder and one
decoder, written against the first such record and reaching the fields of
the others through the same offsets (checked at compile time).
"""

import os
import random
import re
import sys

DELIVERABLES = ["reelhost", "reelface", "hallhost3", "lobby"]

# kind: (C++ type, writer, reader, shape letter)
PRIMITIVES = {
    "bool": ("bool", "codecWriteBool(w, codecLoad<bool>({p}))", "takeBool(d, size, pos)", "b"),
    "byte": ("uint8_t", "codecWriteU8(w, codecLoad<uint8_t>({p}))", "takeU8(d, size, pos)", "B"),
    "u16": ("uint16_t", "codecWriteU16(w, codecLoad<uint16_t>({p}))", "takeU16(d, size, pos)", "h"),
    "i16": ("int16_t", "codecWriteU16(w, codecLoad<uint16_t>({p}))", "takeI16(d, size, pos)", "H"),
    "u32": ("uint32_t", "codecWriteU32(w, codecLoad<uint32_t>({p}))", "takeU32(d, size, pos)", "w"),
    "i32": ("int32_t", "codecWriteU32(w, codecLoad<uint32_t>({p}))", "takeI32(d, size, pos)", "W"),
    "u64": ("uint64_t", "codecWriteU64(w, codecLoad<uint64_t>({p}))", "takeU64(d, size, pos)", "q"),
    "string": ("const char*", "codecWriteString(w, codecLoad<const char*>({p}))",
               "takeString(d, size, pos, a)", "s"),
}
COUNT_KINDS = {"u16", "i16", "u32", "i32"}
# How a count field is read as the signed element count.
COUNT_EXPR = {
    "u16": "int64_t{{codecLoad<uint16_t>({p})}}",
    "i16": "int64_t{{codecLoad<int16_t>({p})}}",
    "u32": "int64_t{{static_cast<int32_t>(codecLoad<uint32_t>({p}))}}",
    "i32": "int64_t{{codecLoad<int32_t>({p})}}",
}


class TableError(Exception):
    pass


class Field:
    def __init__(self, kind, name, fixed=None, count=None):
        self.kind = kind        # primitive kind or record name
        self.name = name
        self.fixed = fixed      # element count of a fixed array
        self.count = count      # name of the count field of a variable array
        self.record = None      # resolved nested record


class Record:
    def __init__(self, name, fields, where):
        self.name = name
        self.fields = fields
        self.where = where
        self.signature = None
        self.layout = None

    def field(self, name):
        for f in self.fields:
            if f.name == name:
                return f
        return None


class Message:
    def __init__(self, ident, name, start, carriers, record, alias_of, where):
        self.id = ident
        self.name = name
        self.start = start
        self.carriers = carriers
        self.record = record
        self.alias_of = alias_of
        self.where = where


FIELD_RE = re.compile(r"^(\w+)(?:\*(\d+))?(?:\s+(\w+))?(?:\[(\w+)\])?$")


def parse_fields(text, where):
    fields = []
    text = text.strip()
    if not text:
        return fields
    for item in text.split(","):
        item = item.strip()
        m = FIELD_RE.match(item)
        if not m:
            raise TableError(f"{where}: cannot read field '{item}'")
        kind, repeat, name, bracket = m.groups()
        if repeat and (name or bracket):
            raise TableError(f"{where}: a repeated field has no name: '{item}'")
        if bracket and not name:
            raise TableError(f"{where}: an array needs a name: '{item}'")
        fixed = count = None
        if bracket:
            if bracket.isdigit():
                fixed = int(bracket)
            else:
                count = bracket
        for _ in range(int(repeat) if repeat else 1):
            fields.append(Field(kind, name, fixed, count))
    for position, f in enumerate(fields, 1):
        if f.name is None:
            f.name = f"f{position}"
    return fields


def logical_lines(path):
    lines = []
    with open(path) as table:
        for number, raw in enumerate(table, 1):
            line = raw.split("#", 1)[0].rstrip()
            if not line:
                continue
            if line[0].isspace():
                if not lines:
                    raise TableError(f"{path}:{number}: continuation without a line")
                lines[-1][1] += " " + line.strip()
            else:
                lines.append([f"{path}:{number}", line])
    return lines


MESSAGE_RE = re.compile(r"^message\s+(\d+)\s+(\w+)\s+start\s+(\d+)\s*([:=])\s*(.*)$")
RECORD_RE = re.compile(r"^record\s+(\w+)\s*:\s*(.*)$")


def parse_table(path):
    records = {}
    order = []
    messages = []
    carriers = None
    for where, line in logical_lines(path):
        if line.startswith("carriers"):
            carriers = line.split()[1:]
            for d in carriers:
                if d not in DELIVERABLES:
                    raise TableError(f"{where}: unknown deliverable '{d}'")
            continue
        m = RECORD_RE.match(line)
        if m:
            rec = Record(m.group(1), parse_fields(m.group(2), where), where)
            add_record(records, order, rec)
            continue
        m = MESSAGE_RE.match(line)
        if m:
            ident, name, start, sep, rest = m.groups()
            if carriers is None:
                raise TableError(f"{where}: message before any carriers line")
            if sep == ":":
                rec = Record(name, parse_fields(rest, where), where)
                add_record(records, order, rec)
                messages.append(Message(int(ident), name, int(start), carriers, rec, None, where))
            else:
                messages.append(Message(int(ident), name, int(start), carriers, None,
                                        rest.strip(), where))
            continue
        raise TableError(f"{where}: cannot read '{line}'")

    for msg in messages:
        if msg.alias_of is not None:
            if msg.alias_of not in records:
                raise TableError(f"{msg.where}: unknown record '{msg.alias_of}'")
            msg.record = records[msg.alias_of]
            if msg.name != msg.alias_of and msg.name in records:
                raise TableError(f"{msg.where}: '{msg.name}' is already a record")
    seen = {}
    for msg in messages:
        if msg.id in seen:
            raise TableError(f"{msg.where}: id {msg.id} already used at {seen[msg.id]}")
        seen[msg.id] = msg.where
    for rec in order:
        resolve(rec, records)
    return order, messages


def add_record(records, order, rec):
    if rec.name in records:
        raise TableError(f"{rec.where}: record '{rec.name}' defined twice")
    records[rec.name] = rec
    order.append(rec)


def resolve(rec, records):
    names = set()
    for index, f in enumerate(rec.fields):
        if f.name in names:
            raise TableError(f"{rec.where}: field '{f.name}' twice in {rec.name}")
        names.add(f.name)
        if f.kind not in PRIMITIVES:
            if f.kind not in records:
                raise TableError(f"{rec.where}: unknown kind '{f.kind}'")
            f.record = records[f.kind]
        if f.count is not None:
            if index == 0 or rec.fields[index - 1].name != f.count:
                raise TableError(f"{rec.where}: the count of '{f.name}' must be the field "
                                 f"just before it")
            if rec.fields[index - 1].kind not in COUNT_KINDS:
                raise TableError(f"{rec.where}: count '{f.count}' is not a 16- or 32-bit integer")


def signature(rec, stack=()):
    if rec.signature is None:
        if rec.name in stack:
            raise TableError(f"{rec.where}: record '{rec.name}' contains itself")
        parts = []
        for index, f in enumerate(rec.fields):
            kind = f.kind if f.record is None else ("rec", signature(f.record, stack + (rec.name,)))
            array = ("fixed", f.fixed) if f.fixed else ("var",) if f.count else None
            parts.append((kind, array))
        rec.signature = tuple(parts)
    return rec.signature


# ---- layouts ----------------------------------------------------------------

class Layout:
    def __init__(self, number, canonical):
        self.number = number
        self.canonical = canonical  # the record whose offsets the code uses
        self.members = [canonical]

    @property
    def name(self):
        return f"L{self.number}"


def build_layouts(records):
    by_signature = {}
    layouts = []
    for rec in records:
        sig = signature(rec)
        layout = by_signature.get(sig)
        if layout is None:
            layout = Layout(len(layouts), rec)
            by_signature[sig] = layout
            layouts.append(layout)
        else:
            layout.members.append(rec)
        rec.layout = layout
    return layouts


def element_type(f):
    return f.record.layout.canonical.name if f.record else PRIMITIVES[f.kind][0]


def encode_element(f, at):
    if f.record:
        return f"encode{f.record.layout.name}(w, {at});"
    return PRIMITIVES[f.kind][1].format(p=at) + ";"


def decode_element(f, at):
    if f.record:
        return f"pos = decode{f.record.layout.name}(d, size, pos, a, {at});"
    return f"codecStore<{PRIMITIVES[f.kind][0]}>({at}, {PRIMITIVES[f.kind][2]});"


# Wire width and in-memory load of the fixed-width kinds.
FIXED_WIDTH = {
    "bool": (1, "codecLoad<bool>({p}) ? 1u : 0u"),
    "byte": (1, "codecLoad<uint8_t>({p})"),
    "u16": (2, "codecLoad<uint16_t>({p})"), "i16": (2, "codecLoad<uint16_t>({p})"),
    "u32": (4, "codecLoad<uint32_t>({p})"), "i32": (4, "codecLoad<uint32_t>({p})"),
    "u64": (8, "codecLoad<uint64_t>({p})"),
}


def put(kind, at):
    width, load = FIXED_WIDTH[kind]
    return f"o = putBigEndian<{width}>(o, {load.format(p=at)});"


def encoder(layout):
    """Fixed-width fields are written in runs: one claim on the writer, then
    plain stores; strings, arrays and nested records go one by one."""
    c = layout.canonical
    out = [f"void encode{layout.name}(CodecWriter& w, const unsigned char* p) {{"]
    run, run_bytes = [], 0

    def flush():
        nonlocal run, run_bytes
        if run:
            out.append(f"  if (unsigned char* o = writerClaim(w, {run_bytes})) {{")
            out.extend(f"    {line}" for line in run)
            out.append("  }")
        run, run_bytes = [], 0

    for index, f in enumerate(c.fields):
        at = f"p + offsetof({c.name}, {f.name})"
        size = f"sizeof({element_type(f)})"
        fixed_width = f.kind in FIXED_WIDTH
        if fixed_width and f.fixed:
            run.append(f"for (std::size_t i = 0; i < {f.fixed}; ++i) {put(f.kind, f'{at} + i * {size}')}")
            run_bytes += f.fixed * FIXED_WIDTH[f.kind][0]
        elif fixed_width and not f.count:
            run.append(put(f.kind, at))
            run_bytes += FIXED_WIDTH[f.kind][0]
        else:
            flush()
            if f.fixed:
                out.append(f"  for (std::size_t i = 0; i < {f.fixed}; ++i) "
                           f"{encode_element(f, f'{at} + i * {size}')}")
            elif f.count:
                counter = c.fields[index - 1]
                count = COUNT_EXPR[counter.kind].format(p=f"p + offsetof({c.name}, {counter.name})")
                out.append("  {")
                out.append(f"    const int64_t count = {count};")
                out.append(f"    const auto* e = codecLoad<const unsigned char*>({at});")
                out.append("    if (count > 0 && !e) {")
                out.append("      w.failed = true;")
                out.append("    } else if (count > 0) {")
                if f.kind == "byte":
                    out.append("      codecWriteBytes(w, e, static_cast<std::size_t>(count));")
                elif fixed_width:
                    width = FIXED_WIDTH[f.kind][0]
                    out.append(f"      unsigned char* o = writerClaim(w, static_cast<std::size_t>(count) * {width});")
                    out.append(f"      for (int64_t i = 0; o && i < count; ++i) {put(f.kind, f'e + i * {size}')}")
                else:
                    out.append(f"      for (int64_t i = 0; i < count; ++i) "
                               f"{encode_element(f, f'e + i * {size}')}")
                out.append("    }")
                out.append("  }")
            else:
                out.append(f"  {encode_element(f, at)}")
    flush()
    out.append("}")
    return out


def decoder(layout):
    c = layout.canonical
    out = [f"std::size_t decode{layout.name}(const unsigned char* d, std::size_t size, "
           f"std::size_t pos,",
           "                       [[maybe_unused]] DecodeArena& a, unsigned char* p) {"]
    for index, f in enumerate(c.fields):
        at = f"p + offsetof({c.name}, {f.name})"
        etype = element_type(f)
        esize = f"sizeof({etype})"
        if f.fixed:
            out.append(f"  for (std::size_t i = 0; i < {f.fixed}; ++i) "
                       f"{decode_element(f, f'{at} + i * {esize}')}")
        elif f.count:
            counter = c.fields[index - 1]
            count = COUNT_EXPR[counter.kind].format(p=f"p + offsetof({c.name}, {counter.name})")
            out.append("  {")
            out.append(f"    const int64_t count = {count};")
            out.append(f"    unsigned char* e = arenaAllocArray(a, count, {esize}, alignof({etype}));")
            out.append(f"    codecStore<unsigned char*>({at}, e);")
            if f.kind == "byte":
                out.append("    if (count > 0) takeBytes(d, size, pos, e, static_cast<std::size_t>(count));")
            else:
                if f.record:
                    out.append(f"    if (count > 0) std::memset(e, 0, static_cast<std::size_t>(count) * {esize});")
                out.append(f"    for (int64_t i = 0; i < count; ++i) "
                           f"{decode_element(f, f'e + i * {esize}')}")
            out.append("  }")
        else:
            out.append(f"  {decode_element(f, at)}")
    out.append("  return pos;")
    out.append("}")
    return out


def layout_checks(layout):
    c = layout.canonical
    out = []
    for rec in layout.members[1:]:
        out.append(f"static_assert(sizeof({rec.name}) == sizeof({c.name}) && "
                   f"alignof({rec.name}) == alignof({c.name}));")
        for fc, fr in zip(c.fields, rec.fields):
            out.append(f"static_assert(offsetof({rec.name}, {fr.name}) == "
                       f"offsetof({c.name}, {fc.name}));")
    return out


def nested_layouts(layout, into):
    for f in layout.canonical.fields:
        if f.record:
            nested_layouts(f.record.layout, into)
    if layout not in into:
        into.append(layout)


# ---- output -------------------------------------------------------------------

HEADER_NOTE = "// Generated by codec/generate.py from codec/messages.table; do not edit.\n"


def cpp_field(f):
    if f.record:
        base = f.record.name
    else:
        base = PRIMITIVES[f.kind][0]
    if f.count:
        pointee = f"{base} const" if base.endswith("*") else f"const {base}"
        return f"{pointee}* {f.name};"
    if f.fixed:
        return f"{base} {f.name}[{f.fixed}];"
    return f"{base} {f.name};"


def records_header(records, messages):
    out = [HEADER_NOTE, "#pragma once", "// Every message record: strings are NUL-terminated texts,",
           "// variable arrays point at count elements (count is the field before).",
           "", "#include <cstdint>", ""]
    emitted = set()

    def emit(rec):
        if rec.name in emitted:
            return
        for f in rec.fields:
            if f.record:
                emit(f.record)
        emitted.add(rec.name)
        out.append(f"struct {rec.name} {{")
        for f in rec.fields:
            out.append(f"  {cpp_field(f)}")
        out.append("};")
        out.append("")

    for rec in records:
        emit(rec)
    for msg in messages:
        if msg.alias_of and msg.name != msg.alias_of:
            out.append(f"using {msg.name} = {msg.alias_of};")
    out.append("")
    out.append("// Message ids by message name.")
    out.append("namespace msgid {")
    for msg in sorted(messages, key=lambda m: m.id):
        out.append(f"inline constexpr int {msg.name} = {msg.id};")
    out.append("}  // namespace msgid")
    return "\n".join(out) + "\n"


def table_source(deliverable, messages):
    carried = sorted((m for m in messages if deliverable in m.carriers), key=lambda m: m.id)
    layouts = []
    for msg in carried:
        nested_layouts(msg.record.layout, layouts)
    out = [HEADER_NOTE, f"// The {len(carried)} message ids of {deliverable}.", "",
           "#include <cstddef>", "#include <cstdint>", "#include <cstring>", "",
           '#include "MessageFactory.h"', '#include "messageRecords.h"', "", "namespace {", ""]
    for layout in layouts:
        out.extend(layout_checks(layout))
    out.append("")
    for layout in layouts:
        if not layout.canonical.fields:
            continue
        out.extend(encoder(layout))
        out.extend(decoder(layout))
        out.append("")
    message_layouts = {msg.record.layout for msg in carried}
    for layout in layouts:
        if layout not in message_layouts:
            continue
        c = layout.canonical
        functions = (f"encode{layout.name}, decode{layout.name}" if c.fields
                     else "nullptr, nullptr")
        out.append(f"constexpr CodecLayout {layout.name}{{sizeof({c.name}), alignof({c.name}), "
                   f"{functions}}};")
    out.append("")
    out.append("constexpr CodecIdEntry kEntries[] = {")
    for msg in carried:
        out.append(f"    {{{msg.id}, {msg.start}, &{msg.record.layout.name}}},  // {msg.name}")
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append(f"const CodecIdTable& {deliverable}Messages() {{")
    out.append(f'  static const CodecIdTable table{{"{deliverable}", kEntries, '
               f"sizeof kEntries / sizeof kEntries[0]}};")
    out.append("  return table;")
    out.append("}")
    return "\n".join(out) + "\n"


def shape(rec):
    """The wire shape of a record: one letter per primitive, {..} for a nested
    record, N(..) for a fixed array, [..] for a variable array whose count is
    the field just before it."""
    parts = []
    for f in rec.fields:
        element = "{" + shape(f.record) + "}" if f.record else PRIMITIVES[f.kind][3]
        if f.fixed:
            parts.append(f"{f.fixed}({element})")
        elif f.count:
            parts.append(f"[{element}]")
        else:
            parts.append(element)
    return "".join(parts)


def shapes_source(messages):
    out = [HEADER_NOTE, "// The wire shape of every message id, for the tests.", "",
           '#include "codecShapes.h"', "", "const CodecShape kCodecShapes[] = {"]
    for msg in sorted(messages, key=lambda m: m.id):
        carriers = " ".join(msg.carriers)
        out.append(f'    {{{msg.id}, "{msg.name}", "{carriers}", "{shape(msg.record)}"}},')
    out.append("};")
    out.append("const std::size_t kCodecShapeCount = sizeof kCodecShapes / sizeof kCodecShapes[0];")
    return "\n".join(out) + "\n"


# ---- seed messages -------------------------------------------------------------

def synthesize(shape_text, rng):
    """Wire bytes for a shape, with small counts and short texts."""
    out = bytearray()
    pos = 0

    def element(text, i):
        # Returns (end index, emitter) for the element starting at i.
        ch = text[i]
        if ch == "{":
            depth, j = 1, i + 1
            while depth:
                depth += {"{": 1, "}": -1}.get(text[j], 0)
                j += 1
            inner = text[i + 1:j - 1]
            return j, lambda: walk(inner)
        if ch.isdigit():
            m = re.match(r"\d+", text[i:])
            n = int(m.group(0))
            j = i + len(m.group(0))  # at "("
            depth, k = 1, j + 1
            while depth:
                depth += {"(": 1, ")": -1}.get(text[k], 0)
                k += 1
            inner = text[j + 1:k - 1]
            return k, lambda: [walk(inner) for _ in range(n)]
        return i + 1, lambda: primitive(ch, False)

    counts = []

    def primitive(ch, is_count):
        widths = {"b": 1, "B": 1, "h": 2, "H": 2, "w": 4, "W": 4, "q": 8}
        if ch == "s":
            text = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randrange(8)))
            out.extend(len(text).to_bytes(2, "big") + text + b"\0")
        elif ch == "b":
            out.append(rng.randrange(2))
        else:
            value = rng.randrange(4) if is_count else rng.getrandbits(8 * widths[ch])
            out.extend(value.to_bytes(widths[ch], "big"))
            if is_count:
                counts.append(value)

    def walk(text):
        i = 0
        while i < len(text):
            ch = text[i]
            if ch == "[":
                depth, j = 1, i + 1
                while depth:
                    depth += {"[": 1, "]": -1}.get(text[j], 0)
                    j += 1
                inner = text[i + 1:j - 1]
                n = counts.pop()
                for _ in range(n):
                    walk(inner)
                i = j
            elif i + 1 < len(text) and text[i + 1] == "[" and ch in "hHwW":
                primitive(ch, True)
                i += 1
            else:
                i, emit = element(text, i)
                emit()

    walk(shape_text)
    return bytes(out)


def write_corpus(messages, directory):
    os.makedirs(directory, exist_ok=True)
    rng = random.Random(4)
    for msg in sorted(messages, key=lambda m: m.id):
        body = synthesize(shape(msg.record), rng)
        with open(os.path.join(directory, f"{msg.id}-{msg.name}"), "wb") as seed:
            seed.write(b"tKvR" + msg.id.to_bytes(4, "big") + body)


def write_if_changed(path, text):
    try:
        with open(path) as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w") as new:
        new.write(text)


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--corpus"):
        print(__doc__, file=sys.stderr)
        return 2
    table, outdir = argv[1], argv[2]
    try:
        records, messages = parse_table(table)
        build_layouts(records)
    except TableError as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    os.makedirs(outdir, exist_ok=True)
    write_if_changed(os.path.join(outdir, "messageRecords.h"), records_header(records, messages))
    for d in DELIVERABLES:
        write_if_changed(os.path.join(outdir, f"codecTable_{d}.cpp"), table_source(d, messages))
    write_if_changed(os.path.join(outdir, "codecShapes.cpp"), shapes_source(messages))
    if len(argv) == 5:
        write_corpus(messages, argv[4])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
