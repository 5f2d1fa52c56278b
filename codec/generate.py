#!/usr/bin/env python3
"""Generates the message codec from messages.table.

Usage: generate.py TABLE OUTDIR [--corpus DIR]

Writes into OUTDIR:
  messageRecords.h         every record as a plain struct, the message ids
  fixedRecordReaders.h     for each message record without strings or
                           arrays: an inline reader of its wire bytes and
                           the ids (and their carriers) of its layout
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

# kind: (C++ type, shape letter)
PRIMITIVES = {
    "bool": ("bool", "b"),
    "byte": ("uint8_t", "B"),
    "u16": ("uint16_t", "h"),
    "i16": ("int16_t", "H"),
    "u32": ("uint32_t", "w"),
    "i32": ("int32_t", "W"),
    "u64": ("uint64_t", "q"),
    "string": ("const char*", "s"),
}
# Wire width of the fixed-width kinds.
WIDTH = {"bool": 1, "byte": 1, "u16": 2, "i16": 2, "u32": 4, "i32": 4, "u64": 8}
COUNT_KINDS = {"u16", "i16", "u32", "i32"}
# How a count field is read as the signed element count, from the record or
# from its wire bytes.
COUNT_EXPR = {
    "u16": "int64_t{{codecLoad<uint16_t>({p})}}",
    "i16": "int64_t{{codecLoad<int16_t>({p})}}",
    "u32": "int64_t{{static_cast<int32_t>(codecLoad<uint32_t>({p}))}}",
    "i32": "int64_t{{codecLoad<int32_t>({p})}}",
}
COUNT_WIRE = {
    "u16": "int64_t{{loadWire<uint16_t>({s})}}",
    "i16": "int64_t{{loadWire<int16_t>({s})}}",
    "u32": "int64_t{{loadWire<int32_t>({s})}}",
    "i32": "int64_t{{loadWire<int32_t>({s})}}",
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
    def __init__(self, ident, name, carriers, record, alias_of, where):
        self.id = ident
        self.name = name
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


MESSAGE_RE = re.compile(r"^message\s+(\d+)\s+(\w+)\s*([:=])\s*(.*)$")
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
            ident, name, sep, rest = m.groups()
            if carriers is None:
                raise TableError(f"{where}: message before any carriers line")
            if sep == ":":
                rec = Record(name, parse_fields(rest, where), where)
                add_record(records, order, rec)
                messages.append(Message(int(ident), name, carriers, rec, None, where))
            else:
                messages.append(Message(int(ident), name, carriers, None, rest.strip(),
                                        where))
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


# ---- code -----------------------------------------------------------------------
#
# A record is cut into segments: runs of fixed-width fields (nested records
# and fixed arrays of them flattened in), strings, nested records that hold
# strings or arrays, and variable arrays. A run is read and written with one
# bounds check and one load or store per field.

def is_fixed(rec):
    """True when the record holds only fixed-width fields, however nested."""
    return all(f.count is None and f.kind != "string" and (f.record is None or is_fixed(f.record))
               for f in rec.fields)


def element_addresses(f, at):
    if not f.fixed:
        return [at]
    return [f"{at} + {i} * sizeof({element_type(f)})" for i in range(f.fixed)]


def record_items(rec, base):
    """(address, kind, count) of every fixed-width field of a fixed record, in
    wire order, a fixed array of a primitive kind as one item; addresses are
    offsets from the record's start."""
    c = rec.layout.canonical
    items = []
    for f in c.fields:
        at = f"{base} + offsetof({c.name}, {f.name})" if base else f"offsetof({c.name}, {f.name})"
        items.extend(field_items(f, at))
    return items


def field_items(f, at):
    if not f.record:
        return [(at, f.kind, f.fixed or 1)]
    items = []
    for e in element_addresses(f, at):
        items.extend(record_items(f.record, e))
    return items


def wire_width(items):
    return sum(WIDTH[kind] * count for _, kind, count in items)


def segments(c):
    segs, run = [], []

    def flush():
        if run:
            segs.append(("run", list(run)))
            run.clear()

    for index, f in enumerate(c.fields):
        at = f"offsetof({c.name}, {f.name})"
        if f.count:
            flush()
            segs.append(("array", f, c.fields[index - 1], at))
            continue
        if f.kind != "string" and (f.record is None or is_fixed(f.record)):
            run.extend(field_items(f, at))
            continue
        for e in element_addresses(f, at):
            flush()
            if f.kind == "string":
                segs.append(("string", e))
            else:
                segs.append(("nested", f.record.layout, e))
    flush()
    return segs


def loads(items, source, record):
    """Stores into the record every field of a run whose wire bytes are at
    `source`."""
    out, k = [], 0
    for at, kind, count in items:
        t = PRIMITIVES[kind][0]
        if count > 1:
            out.append(f"readWireArray<{t}, {count}>({source} + {k}, {record} + {at});")
        else:
            out.append(f"codecStore<{t}>({record} + {at}, loadWire<{t}>({source} + {k}));")
        k += WIDTH[kind] * count
    return out


def stores(items, target, record):
    out, k = [], 0
    for at, kind, count in items:
        t = PRIMITIVES[kind][0]
        if count > 1:
            out.append(f"writeWireArray<{t}, {count}>({target} + {k}, {record} + {at});")
        else:
            out.append(f"storeWire<{t}>({target} + {k}, codecLoad<{t}>({record} + {at}));")
        k += WIDTH[kind] * count
    return out


def element_kind(f):
    """How the elements of an array are handled: 'bytes', 'fixed' (fixed
    width: a primitive or a fixed record), 'string' or 'record'."""
    if f.kind == "byte":
        return "bytes"
    if f.kind == "string":
        return "string"
    if f.record and not is_fixed(f.record):
        return "record"
    return "fixed"


def element_wire(f):
    return wire_width(record_items(f.record, "")) if f.record else WIDTH[f.kind]


def least_wire(rec):
    """The fewest wire bytes a record takes: its fixed-width fields, three
    for each string (an empty one), none for a variable array."""
    total = 0
    for f in rec.fields:
        if f.count:
            continue
        one = least_wire(f.record) if f.record else 3 if f.kind == "string" else WIDTH[f.kind]
        total += one * (f.fixed or 1)
    return total


def element_least_wire(f):
    """The fewest wire bytes one element of an array takes, at least 1."""
    kind = element_kind(f)
    if kind == "bytes":
        return 1
    if kind == "fixed":
        return element_wire(f)
    if kind == "string":
        return 3
    return max(1, least_wire(f.record))


def element_functions(f):
    """The read and write functions of one fixed-width element."""
    if f.record:
        name = f.record.layout.name
        return f"read{name}", f"write{name}"
    t = PRIMITIVES[f.kind][0]
    return f"readElement<{t}>", f"writeElement<{t}>"


def encoder(layout):
    c = layout.canonical
    out = [f"[[maybe_unused]] void encode{layout.name}(CodecWriter& w, const unsigned char* p) {{"]
    for seg in segments(c):
        if seg[0] == "run":
            items = seg[1]
            out.append(f"  if (unsigned char* o = writerClaim(w, {wire_width(items)})) {{")
            out.extend(f"    {line}" for line in stores(items, "o", "p"))
            out.append("  }")
        elif seg[0] == "string":
            out.append(f"  codecWriteString(w, codecLoad<const char*>(p + {seg[1]}));")
        elif seg[0] == "nested":
            out.append(f"  encode{seg[1].name}(w, p + {seg[2]});")
        else:
            _, f, counter, at = seg
            etype = element_type(f)
            count = COUNT_EXPR[counter.kind].format(p=f"p + offsetof({c.name}, {counter.name})")
            kind = element_kind(f)
            out.append("  {")
            out.append(f"    const int64_t count = {count};")
            out.append(f"    const auto* e = codecLoad<const unsigned char*>(p + {at});")
            out.append("    if (count > 0 && !e) {")
            out.append("      w.failed = true;")
            out.append("    } else if (count > 0) {")
            if kind == "bytes":
                out.append("      codecWriteBytes(w, e, static_cast<std::size_t>(count));")
            elif kind == "fixed":
                wire = element_wire(f)
                _, write = element_functions(f)
                out.append(f"      if (unsigned char* o = writerClaim(w, static_cast<std::size_t>(count) * {wire})) {{")
                out.append(f"        for (int64_t i = 0; i < count; ++i) {write}(o + i * {wire}, e + i * sizeof({etype}));")
                out.append("      }")
            elif kind == "string":
                out.append("      for (int64_t i = 0; i < count; ++i) "
                           "codecWriteString(w, codecLoad<const char*>(e + i * sizeof(const char*)));")
            else:
                out.append(f"      for (int64_t i = 0; i < count; ++i) "
                           f"encode{f.record.layout.name}(w, e + i * sizeof({etype}));")
            out.append("    }")
            out.append("  }")
    out.append("}")
    return out


def decoder(layout):
    c = layout.canonical
    out = [f"[[maybe_unused]] std::size_t decode{layout.name}(const unsigned char* d, std::size_t size, "
           f"std::size_t pos,",
           "                       [[maybe_unused]] DecodeArena& a, unsigned char* p) {"]
    for seg in segments(c):
        if seg[0] == "run":
            items = seg[1]
            width = wire_width(items)
            out.append("  {")
            out.append(f"    unsigned char pad[{width}];")
            out.append(f"    const unsigned char* s = takeRun(d, size, pos, {width}, pad);")
            out.extend(f"    {line}" for line in loads(items, "s", "p"))
            out.append("  }")
        elif seg[0] == "string":
            out.append(f"  codecStore<const char*>(p + {seg[1]}, takeString(d, size, pos, a));")
        elif seg[0] == "nested":
            out.append(f"  pos = decode{seg[1].name}(d, size, pos, a, p + {seg[2]});")
        else:
            _, f, counter, at = seg
            etype = element_type(f)
            esize = f"sizeof({etype})"
            count = COUNT_EXPR[counter.kind].format(p=f"p + offsetof({c.name}, {counter.name})")
            kind = element_kind(f)
            count_at = f"p + offsetof({c.name}, {counter.name})"
            count_type = PRIMITIVES[counter.kind][0]
            out.append("  {")
            out.append(f"    const int64_t count = countInReach({count}, {esize}, size, pos, {element_least_wire(f)});")
            out.append(f"    codecStore<{count_type}>({count_at}, static_cast<{count_type}>(count));")
            out.append(f"    unsigned char* e = arenaAllocArray(a, count, {esize}, alignof({etype}));")
            out.append(f"    codecStore<unsigned char*>(p + {at}, e);")
            out.append("    const auto n = static_cast<std::size_t>(count);")
            if kind == "bytes":
                out.append("    takeBytes(d, size, pos, e, n);")
            elif kind == "fixed":
                read, _ = element_functions(f)
                out.append(f"    takeElements<{element_wire(f)}, {read}>(d, size, pos, e, n, {esize});")
            else:
                # Once the bytes run out, the remaining elements are zeros
                # with empty strings and empty arrays: filled without reading.
                if kind == "string":
                    take = "codecStore<const char*>(e + i * sizeof(const char*), takeString(d, size, pos, a));"
                    zero = "codecStore<const char*>(e + i * sizeof(const char*), z.emptyString());"
                else:
                    name = f.record.layout.name
                    take = f"pos = decode{name}(d, size, pos, a, e + i * {esize});"
                    zero = f"zero{name}(z, e + i * {esize});"
                out.append("    std::size_t i = 0;")
                out.append(f"    for (; i < n && pos < size; ++i) {take}")
                out.append("    if (i < n) {")
                out.append("      ZeroFill z(a);")
                out.append(f"      for (; i < n; ++i) {zero}")
                out.append("      z.finish(a);")
                out.append("    }")
            out.append("  }")
    out.append("  return pos;")
    out.append("}")
    return out


def fixed_functions(layout):
    """Reading and writing the wire bytes of a fixed record, for its arrays."""
    items = record_items(layout.canonical, "")
    out = [f"[[maybe_unused]] void read{layout.name}(const unsigned char* s, unsigned char* p) {{"]
    out.extend(f"  {line}" for line in loads(items, "s", "p"))
    out.append("}")
    out.append(f"[[maybe_unused]] void write{layout.name}(unsigned char* o, const unsigned char* p) {{")
    out.extend(f"  {line}" for line in stores(items, "o", "p"))
    out.append("}")
    return out


def measurer(layout):
    """The sizing pass of a record that holds strings or arrays: the arena
    requests its decoder makes, from the bytes, without storing anything."""
    c = layout.canonical
    segs = segments(c)
    out = [f"[[maybe_unused]] std::size_t measure{layout.name}(const unsigned char* d, "
           "std::size_t size, std::size_t pos,",
           "                         DecodeSizer& z) {"]
    for index, seg in enumerate(segs):
        if seg[0] == "run":
            width = wire_width(seg[1])
            if index + 1 < len(segs) and segs[index + 1][0] == "array":
                out.append(f"  unsigned char pad{index}[{width}];")
                out.append(f"  const unsigned char* s{index} = takeRun(d, size, pos, {width}, pad{index});")
            else:
                out.append(f"  pos = skipWire(size, pos, {width});")
        elif seg[0] == "string":
            out.append("  pos = sizeString(d, size, pos, z);")
        elif seg[0] == "nested":
            out.append(f"  pos = measure{seg[1].name}(d, size, pos, z);")
        else:
            _, f, counter, _ = seg
            etype = element_type(f)
            count_at = f"s{index - 1} + {wire_width(segs[index - 1][1]) - WIDTH[counter.kind]}"
            kind = element_kind(f)
            out.append("  {")
            out.append(f"    const int64_t count = sizeCount(z, {COUNT_WIRE[counter.kind].format(s=count_at)}, "
                       f"sizeof({etype}), size, pos, {element_least_wire(f)});")
            # A refused message is not read further.
            out.append("    if (z.refused) return size;")
            out.append(f"    sizerTake(z, arrayRequest(count, sizeof({etype})), alignof({etype}));")
            if kind in ("bytes", "fixed"):
                out.append(f"    if (count > 0) pos = skipWire(size, pos, static_cast<uint64_t>(count) * {element_wire(f)});")
            else:
                out.append("    int64_t i = 0;")
                if kind == "string":
                    out.append("    for (; i < count && pos < size; ++i) pos = sizeString(d, size, pos, z);")
                    out.append("    if (i < count) sizerTake(z, static_cast<uint64_t>(count - i), 1);")
                else:
                    name = f.record.layout.name
                    out.append(f"    for (; i < count && pos < size; ++i) pos = measure{name}(d, size, pos, z);")
                    out.append(f"    for (; i < count; ++i) measureZero{name}(z);")
            out.append("  }")
    out.append("  return pos;")
    out.append("}")
    return out


def zero_functions(layout):
    """A zeroed element of an array the bytes did not reach, written in one
    pass: its strings are empty and its arrays empty, each taken from the
    arena as a decode of zeros would take it."""
    c = layout.canonical
    fill = [f"[[maybe_unused]] void zero{layout.name}([[maybe_unused]] ZeroFill& z, unsigned char* p) {{",
            f"  std::memset(p, 0, sizeof({c.name}));"]
    size = [f"[[maybe_unused]] void measureZero{layout.name}([[maybe_unused]] DecodeSizer& z) {{"]
    for seg in segments(c):
        if seg[0] == "string":
            fill.append(f"  codecStore<const char*>(p + {seg[1]}, z.emptyString());")
            size.append("  sizerTake(z, 1, 1);")
        elif seg[0] == "nested":
            fill.append(f"  zero{seg[1].name}(z, p + {seg[2]});")
            size.append(f"  measureZero{seg[1].name}(z);")
        elif seg[0] == "array":
            etype = element_type(seg[1])
            fill.append(f"  codecStore<unsigned char*>(p + {seg[3]}, z.emptyArray(alignof({etype})));")
            size.append(f"  sizerTake(z, 0, alignof({etype}));")
    fill.append("}")
    size.append("}")
    return fill + size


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
        if is_fixed(layout.canonical):
            out.extend(fixed_functions(layout))
        else:
            out.extend(zero_functions(layout))
            out.extend(measurer(layout))
        out.extend(encoder(layout))
        out.extend(decoder(layout))
        out.append("")
    message_layouts = {msg.record.layout for msg in carried}
    for layout in layouts:
        if layout not in message_layouts:
            continue
        c = layout.canonical
        measure = "nullptr" if is_fixed(c) else f"measure{layout.name}"
        functions = (f"encode{layout.name}, decode{layout.name}, {measure}" if c.fields
                     else "nullptr, nullptr, nullptr")
        out.append(f"constexpr CodecLayout {layout.name}{{sizeof({c.name}), alignof({c.name}), "
                   f"{functions}}};")
    out.append("")
    out.append("constexpr CodecIdEntry kEntries[] = {")
    for msg in carried:
        out.append(f"    {{{msg.id}, &{msg.record.layout.name}}},  // {msg.name}")
    out.append("};")
    out.append("")
    out.append("// The entry of an id: a switch, which the compiler turns into jump tables")
    out.append("// over the runs of consecutive ids.")
    out.append("const CodecIdEntry* findId(uint32_t id) {")
    out.append("  switch (id) {")
    for index, msg in enumerate(carried):
        out.append(f"    case {msg.id}: return &kEntries[{index}];")
    out.append("    default: return nullptr;")
    out.append("  }")
    out.append("}")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append(f"const CodecIdTable& {deliverable}Messages() {{")
    out.append(f'  static const CodecIdTable table{{"{deliverable}", kEntries, '
               f"sizeof kEntries / sizeof kEntries[0], findId, kCarrier_{deliverable}}};")
    out.append("  return table;")
    out.append("}")
    return "\n".join(out) + "\n"


def fixed_readers_header(records, messages):
    """The inline readers behind MessageFactory::decodeInto: one
    specialisation of CodecFixedRecord per message record without strings or
    arrays, and the list of those records for the tests."""
    out = [HEADER_NOTE, "#pragma once",
           "// The message records without strings or arrays, each with the wire width",
           "// of its fields, the ids whose messages have its layout (with the",
           "// deliverables that carry each, one bit per deliverable) and an inline",
           "// reader of its wire bytes.", "",
           "#include <cstddef>", "#include <cstdint>", "",
           '#include "codecRuntime.h"', '#include "messageRecords.h"', "",
           "// The bit of a deliverable in CodecCarriedId::carriers.",
           "enum CodecCarrier : uint32_t {"]
    out.extend(f"  kCarrier_{d} = 1u << {i}," for i, d in enumerate(DELIVERABLES))
    out.extend(["};", "",
                "struct CodecCarriedId {", "  uint32_t id;", "  uint32_t carriers;", "};", "",
                "template <class Record>", "struct CodecFixedRecord;", "",
                "template <class... Records>", "struct CodecTypeList {};", ""])
    ids_of = {}
    for msg in sorted(messages, key=lambda m: m.id):
        bits = " | ".join(f"kCarrier_{d}" for d in msg.carriers)
        ids_of.setdefault(msg.record.layout, []).append(f"{{{msg.id}, {bits}}}")
    fixed = [rec for rec in records
             if rec.layout in ids_of and is_fixed(rec) and rec is rec.layout.canonical]
    for rec in fixed:
        layout = rec.layout
        items = record_items(rec, "")
        out.append(f"template <>")
        out.append(f"struct CodecFixedRecord<{rec.name}> {{")
        out.append(f"  static constexpr std::size_t kWire = {wire_width(items)};")
        out.append(f"  static constexpr CodecCarriedId kIds[] = {{{', '.join(ids_of[layout])}}};")
        out.append("  static void read([[maybe_unused]] const unsigned char* s, "
                   "[[maybe_unused]] unsigned char* p) {")
        out.extend(f"    {line}" for line in loads(items, "s", "p"))
        out.append("  }")
        out.append("};")
        for member in layout.members[1:]:
            out.append(f"template <>")
            out.append(f"struct CodecFixedRecord<{member.name}> : CodecFixedRecord<{rec.name}> {{}};")
        out.append("")
    every = [m.name for rec in fixed for m in rec.layout.members]
    out.append("using CodecFixedRecords = CodecTypeList<")
    out.append(",\n".join(f"    {name}" for name in every) + ">;")
    return "\n".join(out) + "\n"


def shape(rec):
    """The wire shape of a record: one letter per primitive, {..} for a nested
    record, N(..) for a fixed array, [..] for a variable array whose count is
    the field just before it."""
    parts = []
    for f in rec.fields:
        element = "{" + shape(f.record) + "}" if f.record else PRIMITIVES[f.kind][1]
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
    write_if_changed(os.path.join(outdir, "fixedRecordReaders.h"),
                     fixed_readers_header(records, messages))
    for d in DELIVERABLES:
        write_if_changed(os.path.join(outdir, f"codecTable_{d}.cpp"), table_source(d, messages))
    write_if_changed(os.path.join(outdir, "codecShapes.cpp"), shapes_source(messages))
    if len(argv) == 5:
        write_corpus(messages, argv[4])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
