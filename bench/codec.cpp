// The codec on the three heaviest slots messages, beside Protocol Buffers and
// FlatBuffers carrying the same field values (bench/codec_yardsticks.*):
//   Encode   our encoder; FlatBuffers' builder from the same values into a
//            fresh builder whose buffer is handed out; Protocol Buffers
//            serialising an already built message into a fresh string.
//   Decode   our decoder, then reading every field and freeing the block;
//            for the spin record, which holds no strings or arrays, also
//            the decode into one record of the caller's, reused;
//            FlatBuffers' verifier, then reading every field through its
//            accessors; Protocol Buffers parsing into a fresh message, then
//            reading every field. A string is read as its first character.
// Hostile messages cut short are bench/codec_cut_short.cpp's.
#include <benchmark/benchmark.h>
#include <flatbuffers/flatbuffers.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MessageFactory.h"
#include "codec_yardsticks.pb.h"
#include "codec_yardsticks_generated.h"
#include "messageRecords.h"
#include "qMemory.h"

namespace {

namespace ys = yardstick;

// The factory is made from the message table on the first call and kept until the process ends.
// The benchmarks share it, so the cost of constructing it is not repeated for each message.
MessageFactory& factory() {
  static MessageFactory* instance = new MessageFactory(reelhostMessages());
  return *instance;
}

// The records, filled as the game server fills them.
struct Messages {
  SpinRecord spin{};

  // The records hold plain pointers, so these vectors own what the catalogue points to: rows
  // points into titles and groups, and catalog points to rows. They must live as long as the
  // catalogue and must not grow once it is filled.
  std::vector<std::string> titles;
  std::vector<MachineGroupEntry> groups;
  std::vector<MachineCatalogEntry> rows;
  SlotsCatalog catalog{};

  // These vectors back the layout's lists in the same way. The counts are written separately into
  // the layout, so changing the length of a list here means changing its count in the constructor
  // too.
  std::vector<LayoutElement> pictures;
  std::vector<ButtonElement> buttons;
  std::vector<TextElement> texts;
  // All five number meters point at this one pair of glyphs, so the encoders write it out five
  // times.
  std::vector<int16_t> glyphs{0x2C10, 0x2E11};
  std::vector<NumberMeterLayout> numbers;
  std::vector<ProgressiveBarLayout> meters;
  std::vector<std::vector<ReelStopLayout>> stops;
  std::vector<ReelLayout> reels;
  MachineLayout layout{};

  // The backing vectors are filled before any pointer into them is taken, and the outer records
  // come last. A copy of the struct would still point into the original's vectors, which is why
  // messages() hands out a reference to a single instance.
  Messages() {
    spin.sequence = 12;
    for (int i = 0; i < 5; ++i) spin.stops[i] = static_cast<int16_t>(3 * i);
    for (int i = 0; i < 20; ++i) spin.randoms[i] = 16807 * (i + 1);

    // The titles are finished in a loop of their own. Taking c_str() while the vector still grew
    // could leave pointers to moved strings. The longest, "Machine 1239 Deluxe", has 19 characters
    // and fits the buffer.
    for (int i = 0; i < 239; ++i) {
      char title[40];
      std::snprintf(title, sizeof title, "Machine %d Deluxe", 1001 + i);
      titles.emplace_back(title);
    }
    // Each row gets a group entry of its own, though the contents are equal, so a reader visits
    // 239 separate entries.
    for (int i = 0; i < 239; ++i) groups.push_back({"classic", "Three Reel Classics", 0, 0});
    for (int i = 0; i < 239; ++i) {
      rows.push_back({static_cast<uint32_t>(1001 + i), "n1001", titles[i].c_str(),
                      static_cast<uint16_t>(i), 1, &groups[i]});
    }
    // The count has to match rows, and must not pass 239, the size of the offset array in the
    // FlatBuffers builder.
    catalog = {239, rows.data()};

    // One head serves all the layout's elements. Its fields add up to 56, which is what readAll
    // should give for it in all three formats.
    const LayoutElement head{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1};
    pictures.assign(60, head);
    buttons.assign(20, ButtonElement{head, 11, 12});
    texts.assign(10, TextElement{head, 100, 120, 150, 1, 2, 3, 0xFFFFFFFF, 0xFF, 0, 4, "%s"});
    numbers.assign(5, NumberMeterLayout{head, 60, 20, 75, 25, 96, 32, 0, 2, 0, 2, glyphs.data()});
    meters.assign(5, ProgressiveBarLayout{head, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2500000, 0});
    for (int r = 0; r < 5; ++r) {
      stops.emplace_back();
      // The symbol bit walks through 20 positions and starts again: stop 19 has 524,288 and stop
      // 20 has 1.
      for (int s = 0; s < 100; ++s) stops.back().push_back({76, 92, 122, 2, 1 << (s % 20), 1});
    }
    // The reels take their pointers after all the stop lists are complete. The 100 given here must
    // equal the length of the lists.
    for (int r = 0; r < 5; ++r) {
      reels.push_back({head, 0, 98, 130, 122, 164, 158, 208, 100, stops[r].data()});
    }
    // The values are positional, so they must follow the declaration order of MachineLayout; each
    // count stands just before its list. The closing 0 and nullptr mean that this layout carries
    // no script.
    layout = MachineLayout{1, 2, 3, 60, pictures.data(), 4001, 20, buttons.data(), 4,
                           10, texts.data(), 5, 6, 7, 5, numbers.data(), 8, 5, meters.data(),
                           25, 25, 5, reels.data(), 9, 10, 11, 0, nullptr};
  }
};

// The instance is built once on the heap and never destroyed, so the pointers inside the records
// hold for the whole run.
Messages& messages() {
  static Messages* instance = new Messages();
  return *instance;
}

// ---- reading every field of our records --------------------------------------

uint64_t readAll(const LayoutElement& e) {
  // Adding up the fields forces each of them to be loaded. The sum also serves as a check, since
  // the same values must give the same total whichever format they were read from; it would not
  // notice two fields being swapped.
  return e.kind + e.index + e.elementId + e.depth + e.xSmall + e.ySmall + e.xMiddle + e.yMiddle +
         e.xLarge + e.yLarge + e.flags;
}

// A negative stop or random number wraps modulo 2^64, and does so alike in the other formats'
// overloads. For the benchmark's record the sum is 12 + 30 + 3,529,470 = 3,529,512.
uint64_t readAll(const SpinRecord& s) {
  uint64_t sum = s.sequence;
  for (int16_t stop : s.stops) sum += stop;
  for (int32_t random : s.randoms) sum += random;
  return sum;
}

// Strings count by their first character, so the pointers must not be null, while an empty string
// would add 0. The count and each groupCount are added too; the other overloads add the sizes of
// their lists in their place.
uint64_t readAll(const SlotsCatalog& c) {
  uint64_t sum = c.count;
  for (int i = 0; i < c.count; ++i) {
    const MachineCatalogEntry& e = c.entries[i];
    sum += e.machineId + e.code[0] + e.title[0] + e.flags + e.groupCount;
    for (int g = 0; g < e.groupCount; ++g) {
      sum += e.groups[g].classCode[0] + e.groups[g].groupName[0] + e.groups[g].f3 + e.groups[g].f4;
    }
  }
  return sum;
}

// The list counts are not added here, nor in the FlatBuffers and Protocol Buffers overloads, so a
// list of the wrong length shows through its elements. Adding a field to one overload means adding
// it to all three, or the sums compared before the timing will differ.
uint64_t readAll(const MachineLayout& m) {
  uint64_t sum = m.layoutWord0 + m.layoutWord1 + m.layoutWord2 + m.machineId + m.layoutWord3 +
                 m.layoutWord4 + m.layoutWord5 + m.layoutWord6 + m.layoutWord7 +
                 m.maxCoinsPerLine + m.layoutLineCount + m.layoutWord8 + m.layoutWord9 +
                 m.layoutWord10;
  for (int i = 0; i < m.countA; ++i) sum += readAll(m.listA[i]);
  for (int i = 0; i < m.countB; ++i) {
    sum += readAll(m.listB[i].head) + m.listB[i].pressedPicture + m.listB[i].disabledPicture;
  }
  for (int i = 0; i < m.countC; ++i) {
    const TextElement& t = m.listC[i];
    sum += readAll(t.head) + t.boxWidthSmall + t.boxWidthMiddle + t.boxWidthLarge + t.fontSmall +
           t.fontMiddle + t.fontLarge + t.backColor + t.textColor + t.textBackColor + t.textFlags +
           t.format[0];
  }
  for (int i = 0; i < m.countD; ++i) {
    const NumberMeterLayout& n = m.listD[i];
    sum += readAll(n.head) + n.widthSmall + n.heightSmall + n.widthMiddle + n.heightMiddle +
           n.widthLarge + n.heightLarge + n.letterSpacing + n.alignment + n.backColor;
    for (int g = 0; g < n.digitCount; ++g) sum += n.glyphs[g];
  }
  for (int i = 0; i < m.countE; ++i) {
    const ProgressiveBarLayout& b = m.listE[i];
    sum += readAll(b.head) + b.boxWidthSmall + b.boxWidthMiddle + b.boxWidthLarge +
           b.digitPitchSmall + b.digitPitchMiddle + b.digitPitchLarge + b.digitOriginSmall +
           b.digitOriginMiddle + b.digitOriginLarge + b.startValue + b.lastValue;
  }
  for (int i = 0; i < m.reelCount; ++i) {
    const ReelLayout& r = m.reels[i];
    sum += readAll(r.head) + r.startStop + r.widthSmall + r.heightSmall + r.widthMiddle +
           r.heightMiddle + r.widthLarge + r.heightLarge;
    // This is the bulk of the layout: 5 reels of 100 stops with 6 fields each make 3,000 reads.
    for (int s = 0; s < r.stopCount; ++s) {
      const ReelStopLayout& stop = r.stopEntries[s];
      sum += stop.heightSmall + stop.heightMiddle + stop.heightLarge + stop.picture +
             stop.symbolBits + stop.weight;
    }
  }
  // With a scriptSize of 0 the null script pointer is never followed.
  for (int i = 0; i < m.scriptSize; ++i) sum += m.script[i];
  return sum;
}

// ---- FlatBuffers -------------------------------------------------------------

ys::FbElement fbElement(const LayoutElement& e) {
  // FbElement is a FlatBuffers struct, of fixed size and stored inline, so it can be made as a
  // plain value with no builder. The arguments follow the order of the schema's fields.
  return ys::FbElement(e.kind, e.index, e.elementId, e.depth, e.xSmall, e.ySmall, e.xMiddle,
                       e.yMiddle, e.xLarge, e.yLarge, e.flags);
}

// The accessors read straight from the message's buffer; nothing is unpacked into a record first.
uint64_t readAll(const ys::FbElement& e) {
  return e.kind() + e.index() + e.element_id() + e.depth() + e.x_small() + e.y_small() +
         e.x_middle() + e.y_middle() + e.x_large() + e.y_large() + e.flags();
}

// Fills a vector of structs in place, with no list built beforehand.
template <class Struct, class Source, class Convert>
flatbuffers::Offset<flatbuffers::Vector<const Struct*>> structVector(
    flatbuffers::FlatBufferBuilder& b, const Source* from, std::size_t count, Convert convert) {
  // The builder points this at room inside its own buffer. The elements must be written before the
  // builder is used again, as growing may move the buffer; convert therefore gets no access to it.
  Struct* to = nullptr;
  auto vector = b.CreateUninitializedVectorOfStructs(count, &to);
  for (std::size_t i = 0; i < count; ++i) to[i] = convert(from[i]);
  return vector;
}

// The whole record is one struct inside a small root table, because a FlatBuffers root must be a
// table. The spans fix the array lengths at 5 and 20, which must agree with SpinRecord.
flatbuffers::DetachedBuffer buildFb(const SpinRecord& s) {
  flatbuffers::FlatBufferBuilder b;
  const ys::FbSpinRecord record(s.sequence, flatbuffers::span<const int16_t, 5>(s.stops),
                                flatbuffers::span<const int32_t, 20>(s.randoms));
  b.Finish(ys::CreateFbSpin(b, &record));
  // Release hands the finished buffer over, so it outlives the local builder.
  return b.Release();
}

// The lists of offsets are arrays sized for the benchmark's records.
flatbuffers::DetachedBuffer buildFb(const SlotsCatalog& c) {
  flatbuffers::FlatBufferBuilder b;
  // FlatBuffers builds from the leaves up, so the entries' offsets are gathered here until the
  // vector of them can be written. The array holds 239, so c.count must not be larger.
  flatbuffers::Offset<ys::FbCatalogEntry> entries[239];
  for (int i = 0; i < c.count; ++i) {
    const MachineCatalogEntry& e = c.entries[i];
    // There is room for one group, which is the groupCount the constructor gives its rows; more
    // would write past the array.
    flatbuffers::Offset<ys::FbGroup> groups[1];
    for (int g = 0; g < e.groupCount; ++g) {
      groups[g] = ys::CreateFbGroupDirect(b, e.groups[g].classCode, e.groups[g].groupName,
                                          e.groups[g].f3, e.groups[g].f4);
    }
    // Strings must be written before the table that refers to them is started, since a builder
    // cannot nest one object inside another that is still open.
    auto code = b.CreateString(e.code);
    auto title = b.CreateString(e.title);
    // The group vector may be created in the argument list because arguments are evaluated before
    // the call, and so before the entry's table is started.
    entries[i] = ys::CreateFbCatalogEntry(b, e.machineId, code, title, e.flags,
                                          b.CreateVector(groups, e.groupCount));
  }
  b.Finish(ys::CreateFbCatalog(b, b.CreateVector(entries, c.count)));
  return b.Release();
}

// Texts, number meters and reels are tables, so each is finished first and its offset kept; the
// elements, buttons and bars are structs and go into their vectors inline. The offset arrays hold
// 10, 5 and 5, the counts set in the Messages constructor.
flatbuffers::DetachedBuffer buildFb(const MachineLayout& m) {
  flatbuffers::FlatBufferBuilder b;
  flatbuffers::Offset<ys::FbText> texts[10];
  for (int i = 0; i < m.countC; ++i) {
    const TextElement& t = m.listC[i];
    // The table copies the struct during the call, so a local head that ends with the loop step is
    // enough.
    const ys::FbElement head = fbElement(t.head);
    texts[i] = ys::CreateFbTextDirect(b, &head, t.boxWidthSmall, t.boxWidthMiddle,
                                      t.boxWidthLarge, t.fontSmall, t.fontMiddle, t.fontLarge,
                                      t.backColor, t.textColor, t.textBackColor, t.textFlags,
                                      t.format);
  }
  flatbuffers::Offset<ys::FbNumber> numbers[5];
  for (int i = 0; i < m.countD; ++i) {
    const NumberMeterLayout& n = m.listD[i];
    const ys::FbElement head = fbElement(n.head);
    numbers[i] = ys::CreateFbNumber(b, &head, n.widthSmall, n.heightSmall, n.widthMiddle,
                                    n.heightMiddle, n.widthLarge, n.heightLarge,
                                    n.letterSpacing, n.alignment, n.backColor,
                                    b.CreateVector(n.glyphs, n.digitCount));
  }
  flatbuffers::Offset<ys::FbReel> reels[5];
  for (int i = 0; i < m.reelCount; ++i) {
    const ReelLayout& r = m.reels[i];
    // The stops go in before the reel's table is started. Being structs, all 100 form one block
    // without an offset for each.
    auto stops = structVector<ys::FbStop>(b, r.stopEntries, r.stopCount, [](const ReelStopLayout& s) {
      return ys::FbStop(s.heightSmall, s.heightMiddle, s.heightLarge, s.picture, s.symbolBits,
                        s.weight);
    });
    const ys::FbElement head = fbElement(r.head);
    reels[i] = ys::CreateFbReel(b, &head, r.startStop, r.widthSmall, r.heightSmall,
                                r.widthMiddle, r.heightMiddle, r.widthLarge, r.heightLarge, stops);
  }
  auto listA = structVector<ys::FbElement>(b, m.listA, m.countA, fbElement);
  auto listB = structVector<ys::FbButton>(b, m.listB, m.countB, [](const ButtonElement& e) {
    return ys::FbButton(fbElement(e.head), e.pressedPicture, e.disabledPicture);
  });
  auto listE = structVector<ys::FbBar>(b, m.listE, m.countE, [](const ProgressiveBarLayout& e) {
    return ys::FbBar(fbElement(e.head), e.boxWidthSmall, e.boxWidthMiddle, e.boxWidthLarge,
                     e.digitPitchSmall, e.digitPitchMiddle, e.digitPitchLarge,
                     e.digitOriginSmall, e.digitOriginMiddle, e.digitOriginLarge, e.startValue,
                     e.lastValue);
  });
  // The nested CreateVector calls run before the root table is started; their order among
  // themselves affects just where the vectors lie in the buffer. An empty script still yields a
  // vector of length 0, so the field is present when it is read.
  b.Finish(ys::CreateFbLayout(
      b, m.layoutWord0, m.layoutWord1, m.layoutWord2, listA, m.machineId, listB, m.layoutWord3,
      b.CreateVector(texts, m.countC), m.layoutWord4, m.layoutWord5, m.layoutWord6,
      b.CreateVector(numbers, m.countD), m.layoutWord7, listE, m.maxCoinsPerLine,
      m.layoutLineCount, b.CreateVector(reels, m.reelCount), m.layoutWord8, m.layoutWord9,
      m.layoutWord10, b.CreateVector(m.script, m.scriptSize)));
  return b.Release();
}

// A missing record would give a null pointer here; buildFb always sets it.
uint64_t readAll(const ys::FbSpin& message) {
  const ys::FbSpinRecord& s = *message.record();
  uint64_t sum = s.sequence();
  for (int16_t stop : *s.stops()) sum += stop;
  for (int32_t random : *s.randoms()) sum += random;
  return sum;
}

uint64_t readAll(const ys::FbCatalog& c) {
  uint64_t sum = c.entries()->size();
  for (const ys::FbCatalogEntry* e : *c.entries()) {
    sum += e->machine_id() + e->code()->c_str()[0] + e->title()->c_str()[0] + e->flags() +
           e->groups()->size();
    for (const ys::FbGroup* g : *e->groups()) {
      sum += g->class_code()->c_str()[0] + g->group_name()->c_str()[0] + g->f3() + g->f4();
    }
  }
  return sum;
}

// The lists are followed without null checks, which relies on buildFb writing each of them, the
// empty script included. A message from elsewhere could leave some out.
uint64_t readAll(const ys::FbLayout& m) {
  uint64_t sum = m.layout_word0() + m.layout_word1() + m.layout_word2() + m.machine_id() +
                 m.layout_word3() + m.layout_word4() + m.layout_word5() + m.layout_word6() +
                 m.layout_word7() + m.max_coins_per_line() + m.layout_line_count() +
                 m.layout_word8() + m.layout_word9() + m.layout_word10();
  for (const ys::FbElement* e : *m.list_a()) sum += readAll(*e);
  // The head comes back as a reference here, since it is a struct within a struct. In the texts,
  // numbers and reels it is a field of a table and comes back as a pointer, hence the extra
  // dereference there.
  for (const ys::FbButton* e : *m.list_b()) {
    sum += readAll(e->head()) + e->pressed_picture() + e->disabled_picture();
  }
  for (const ys::FbText* t : *m.list_c()) {
    sum += readAll(*t->head()) + t->box_width_small() + t->box_width_middle() +
           t->box_width_large() + t->font_small() + t->font_middle() + t->font_large() +
           t->back_color() + t->text_color() + t->text_back_color() + t->text_flags() +
           t->format()->c_str()[0];
  }
  for (const ys::FbNumber* n : *m.list_d()) {
    sum += readAll(*n->head()) + n->width_small() + n->height_small() + n->width_middle() +
           n->height_middle() + n->width_large() + n->height_large() + n->letter_spacing() +
           n->alignment() + n->back_color();
    for (int16_t glyph : *n->glyphs()) sum += glyph;
  }
  for (const ys::FbBar* e : *m.list_e()) {
    sum += readAll(e->head()) + e->box_width_small() + e->box_width_middle() +
           e->box_width_large() + e->digit_pitch_small() + e->digit_pitch_middle() +
           e->digit_pitch_large() + e->digit_origin_small() + e->digit_origin_middle() +
           e->digit_origin_large() + e->start_value() + e->last_value();
  }
  for (const ys::FbReel* r : *m.reels()) {
    sum += readAll(*r->head()) + r->start_stop() + r->width_small() + r->height_small() +
           r->width_middle() + r->height_middle() + r->width_large() + r->height_large();
    for (const ys::FbStop* s : *r->stops()) {
      sum += s->height_small() + s->height_middle() + s->height_large() + s->picture() +
             s->symbol_bits() + s->weight();
    }
  }
  for (uint8_t byte : *m.script()) sum += byte;
  return sum;
}

// ---- Protocol Buffers ----------------------------------------------------------

void fill(ys::PbElement& to, const LayoutElement& e) {
  // The target is an element just added or a head obtained through mutable_head(), which creates
  // the submessage when it is not there yet.
  to.set_kind(e.kind);
  to.set_index(e.index);
  to.set_element_id(e.elementId);
  to.set_depth(e.depth);
  to.set_x_small(e.xSmall);
  to.set_y_small(e.ySmall);
  to.set_x_middle(e.xMiddle);
  to.set_y_middle(e.yMiddle);
  to.set_x_large(e.xLarge);
  to.set_y_large(e.yLarge);
  to.set_flags(e.flags);
}

uint64_t readAll(const ys::PbElement& e) {
  return e.kind() + e.index() + e.element_id() + e.depth() + e.x_small() + e.y_small() +
         e.x_middle() + e.y_middle() + e.x_large() + e.y_large() + e.flags();
}

// The 16-bit stops are widened on being added, as Protocol Buffers has no 16-bit integer type.
ys::PbSpin pbMessage(const SpinRecord& s) {
  ys::PbSpin to;
  to.set_sequence(s.sequence);
  for (int16_t stop : s.stops) to.add_stops(stop);
  for (int32_t random : s.randoms) to.add_randoms(random);
  return to;
}

// The pointers returned by add_entries and add_groups belong to the message and are filled in
// place, so nothing is freed here. The setters copy the strings, and the result does not depend on
// the record afterwards.
ys::PbCatalog pbMessage(const SlotsCatalog& c) {
  ys::PbCatalog to;
  for (int i = 0; i < c.count; ++i) {
    const MachineCatalogEntry& e = c.entries[i];
    ys::PbCatalogEntry* entry = to.add_entries();
    entry->set_machine_id(e.machineId);
    entry->set_code(e.code);
    entry->set_title(e.title);
    entry->set_flags(e.flags);
    for (int g = 0; g < e.groupCount; ++g) {
      ys::PbGroup* group = entry->add_groups();
      group->set_class_code(e.groups[g].classCode);
      group->set_group_name(e.groups[g].groupName);
      group->set_f3(e.groups[g].f3);
      group->set_f4(e.groups[g].f4);
    }
  }
  return to;
}

// Every element, head and stop becomes a message object of its own, owned by the message above it,
// where the FlatBuffers form packs most of them inline. This building is kept out of the timed
// loops.
ys::PbLayout pbMessage(const MachineLayout& m) {
  ys::PbLayout to;
  to.set_layout_word0(m.layoutWord0);
  to.set_layout_word1(m.layoutWord1);
  to.set_layout_word2(m.layoutWord2);
  for (int i = 0; i < m.countA; ++i) fill(*to.add_list_a(), m.listA[i]);
  to.set_machine_id(m.machineId);
  for (int i = 0; i < m.countB; ++i) {
    ys::PbButton* b = to.add_list_b();
    fill(*b->mutable_head(), m.listB[i].head);
    b->set_pressed_picture(m.listB[i].pressedPicture);
    b->set_disabled_picture(m.listB[i].disabledPicture);
  }
  to.set_layout_word3(m.layoutWord3);
  for (int i = 0; i < m.countC; ++i) {
    const TextElement& t = m.listC[i];
    ys::PbText* p = to.add_list_c();
    fill(*p->mutable_head(), t.head);
    p->set_box_width_small(t.boxWidthSmall);
    p->set_box_width_middle(t.boxWidthMiddle);
    p->set_box_width_large(t.boxWidthLarge);
    p->set_font_small(t.fontSmall);
    p->set_font_middle(t.fontMiddle);
    p->set_font_large(t.fontLarge);
    p->set_back_color(t.backColor);
    p->set_text_color(t.textColor);
    p->set_text_back_color(t.textBackColor);
    p->set_text_flags(t.textFlags);
    p->set_format(t.format);
  }
  to.set_layout_word4(m.layoutWord4);
  to.set_layout_word5(m.layoutWord5);
  to.set_layout_word6(m.layoutWord6);
  for (int i = 0; i < m.countD; ++i) {
    const NumberMeterLayout& n = m.listD[i];
    ys::PbNumber* p = to.add_list_d();
    fill(*p->mutable_head(), n.head);
    p->set_width_small(n.widthSmall);
    p->set_height_small(n.heightSmall);
    p->set_width_middle(n.widthMiddle);
    p->set_height_middle(n.heightMiddle);
    p->set_width_large(n.widthLarge);
    p->set_height_large(n.heightLarge);
    p->set_letter_spacing(n.letterSpacing);
    p->set_alignment(n.alignment);
    p->set_back_color(n.backColor);
    for (int g = 0; g < n.digitCount; ++g) p->add_glyphs(n.glyphs[g]);
  }
  to.set_layout_word7(m.layoutWord7);
  for (int i = 0; i < m.countE; ++i) {
    const ProgressiveBarLayout& e = m.listE[i];
    ys::PbBar* p = to.add_list_e();
    fill(*p->mutable_head(), e.head);
    p->set_box_width_small(e.boxWidthSmall);
    p->set_box_width_middle(e.boxWidthMiddle);
    p->set_box_width_large(e.boxWidthLarge);
    p->set_digit_pitch_small(e.digitPitchSmall);
    p->set_digit_pitch_middle(e.digitPitchMiddle);
    p->set_digit_pitch_large(e.digitPitchLarge);
    p->set_digit_origin_small(e.digitOriginSmall);
    p->set_digit_origin_middle(e.digitOriginMiddle);
    p->set_digit_origin_large(e.digitOriginLarge);
    p->set_start_value(e.startValue);
    p->set_last_value(e.lastValue);
  }
  to.set_max_coins_per_line(m.maxCoinsPerLine);
  to.set_layout_line_count(m.layoutLineCount);
  for (int i = 0; i < m.reelCount; ++i) {
    const ReelLayout& r = m.reels[i];
    ys::PbReel* p = to.add_reels();
    fill(*p->mutable_head(), r.head);
    p->set_start_stop(r.startStop);
    p->set_width_small(r.widthSmall);
    p->set_height_small(r.heightSmall);
    p->set_width_middle(r.widthMiddle);
    p->set_height_middle(r.heightMiddle);
    p->set_width_large(r.widthLarge);
    p->set_height_large(r.heightLarge);
    // For the benchmark's layout this adds 500 stop messages, 100 for each reel.
    for (int s = 0; s < r.stopCount; ++s) {
      const ReelStopLayout& stop = r.stopEntries[s];
      ys::PbStop* q = p->add_stops();
      q->set_height_small(stop.heightSmall);
      q->set_height_middle(stop.heightMiddle);
      q->set_height_large(stop.heightLarge);
      q->set_picture(stop.picture);
      q->set_symbol_bits(stop.symbolBits);
      q->set_weight(stop.weight);
    }
  }
  to.set_layout_word8(m.layoutWord8);
  to.set_layout_word9(m.layoutWord9);
  to.set_layout_word10(m.layoutWord10);
  // The length is passed explicitly, so zero bytes inside a script are kept; a size of 0 gives an
  // empty string.
  to.set_script(std::string(reinterpret_cast<const char*>(m.script), m.scriptSize));
  return to;
}

uint64_t readAll(const ys::PbSpin& s) {
  uint64_t sum = s.sequence();
  for (int32_t stop : s.stops()) sum += stop;
  for (int32_t random : s.randoms()) sum += random;
  return sum;
}

// Index 0 of an empty std::string is its terminator, so an empty string adds 0, just as in the
// other formats.
uint64_t readAll(const ys::PbCatalog& c) {
  uint64_t sum = c.entries_size();
  for (const ys::PbCatalogEntry& e : c.entries()) {
    sum += e.machine_id() + e.code()[0] + e.title()[0] + e.flags() + e.groups_size();
    for (const ys::PbGroup& g : e.groups()) {
      sum += g.class_code()[0] + g.group_name()[0] + g.f3() + g.f4();
    }
  }
  return sum;
}

// A submessage that was not set would read as its defaults instead of failing, so a field
// forgotten in pbMessage shows up as a smaller sum.
uint64_t readAll(const ys::PbLayout& m) {
  uint64_t sum = m.layout_word0() + m.layout_word1() + m.layout_word2() + m.machine_id() +
                 m.layout_word3() + m.layout_word4() + m.layout_word5() + m.layout_word6() +
                 m.layout_word7() + m.max_coins_per_line() + m.layout_line_count() +
                 m.layout_word8() + m.layout_word9() + m.layout_word10();
  for (const ys::PbElement& e : m.list_a()) sum += readAll(e);
  for (const ys::PbButton& e : m.list_b()) {
    sum += readAll(e.head()) + e.pressed_picture() + e.disabled_picture();
  }
  for (const ys::PbText& t : m.list_c()) {
    sum += readAll(t.head()) + t.box_width_small() + t.box_width_middle() + t.box_width_large() +
           t.font_small() + t.font_middle() + t.font_large() + t.back_color() + t.text_color() +
           t.text_back_color() + t.text_flags() + t.format()[0];
  }
  for (const ys::PbNumber& n : m.list_d()) {
    sum += readAll(n.head()) + n.width_small() + n.height_small() + n.width_middle() +
           n.height_middle() + n.width_large() + n.height_large() + n.letter_spacing() +
           n.alignment() + n.back_color();
    for (int32_t glyph : n.glyphs()) sum += glyph;
  }
  for (const ys::PbBar& e : m.list_e()) {
    sum += readAll(e.head()) + e.box_width_small() + e.box_width_middle() + e.box_width_large() +
           e.digit_pitch_small() + e.digit_pitch_middle() + e.digit_pitch_large() +
           e.digit_origin_small() + e.digit_origin_middle() + e.digit_origin_large() +
           e.start_value() + e.last_value();
  }
  for (const ys::PbReel& r : m.reels()) {
    sum += readAll(r.head()) + r.start_stop() + r.width_small() + r.height_small() +
           r.width_middle() + r.height_middle() + r.width_large() + r.height_large();
    for (const ys::PbStop& s : r.stops()) {
      sum += s.height_small() + s.height_middle() + s.height_large() + s.picture() +
             s.symbol_bits() + s.weight();
    }
  }
  // Plain char may be signed: without the cast a byte of 0xFF would add -1 instead of the 255 the
  // other overloads add.
  for (char byte : m.script()) sum += static_cast<uint8_t>(byte);
  return sum;
}

// ---- the benchmarks ----------------------------------------------------------

const char* const kLabels[] = {"8023 spin record", "8021 catalogue", "8030 layout"};

// Runs `body` with the record of the case, its id, its FlatBuffers root type
// and its Protocol Buffers message type.
template <class Body>
void withCase(int64_t which, Body body) {
  // The body is a generic lambda, compiled once for each record type. The null FlatBuffers pointer
  // carries a type and is never followed; the empty Protocol Buffers message likewise tells the
  // body which type to create.
  Messages& m = messages();
  switch (which) {
    case 0: return body(m.spin, msgid::SlotsSpinRecord, (ys::FbSpin*)nullptr, ys::PbSpin());
    case 1: return body(m.catalog, msgid::SlotsCatalog, (ys::FbCatalog*)nullptr, ys::PbCatalog());
    // Any number other than 0 and 1 lands on the layout, so a new message needs a case of its own,
    // a label in kLabels and a wider range in the registrations.
    default:
      return body(m.layout, msgid::SlotsMachineLayout, (ys::FbLayout*)nullptr, ys::PbLayout());
  }
}

// The encoder's string is copied before it goes back through codecFreeString, so callers get an
// ordinary string with nothing to free. The cast is there because encode takes a pointer to
// non-const.
std::string encodedBytes(const void* record, int id) {
  std::string* encoded = factory().encode(const_cast<void*>(record), id);
  std::string bytes = *encoded;
  codecFreeString(encoded);
  return bytes;
}

void BM_Encode(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int id, auto*, auto) {
    for (auto _ : state) {
      std::string* encoded = factory().encode(const_cast<void*>(static_cast<const void*>(&record)), id);
      benchmark::DoNotOptimize(encoded);
      // The release lies inside the timed loop, so the figure covers the whole life of the encoded
      // string.
      codecFreeString(encoded);
    }
    // The message is encoded once more after the loop to learn its size. Each benchmark counts
    // bytes of its own format, so compare the formats by time per message and not by bytes per
    // second.
    state.SetBytesProcessed(state.iterations() * int64_t(encodedBytes(&record, id).size()));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

// The encode into a string of the caller's, a fresh one per message like
// the FlatBuffers builder's: one allocation, of the message's size.
void BM_EncodeInto(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int id, auto*, auto) {
    std::size_t size = 0;
    for (auto _ : state) {
      // The string is declared inside the loop so that no capacity is carried over from the
      // message before.
      std::string encoded;
      if (!factory().encodeInto(&record, id, encoded)) state.SkipWithError("not encoded");
      benchmark::DoNotOptimize(encoded.data());
      size = encoded.size();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(size));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

void BM_DecodeAndRead(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int id, auto*, auto) {
    using Record = std::decay_t<decltype(record)>;
    std::string bytes = encodedBytes(&record, id);
    void* check = factory().decode(&bytes, &id);
    // One untimed round trip compares the sums, so that a decoder which lost values is reported
    // instead of timed.
    if (readAll(record) != readAll(*static_cast<const Record*>(check))) {
      state.SkipWithError("the decoded record differs");
    }
    qSh::qMemory::freeA(check);
    for (auto _ : state) {
      // decode reports the message's id through this pointer; a local of the loop keeps the
      // captured state out of it.
      int decodedId = 0;
      void* block = factory().decode(&bytes, &decodedId);
      benchmark::DoNotOptimize(readAll(*static_cast<const Record*>(block)));
      // One call frees the record together with its strings and arrays, because the decoder puts
      // them all in a single block.
      qSh::qMemory::freeA(block);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

// The spin record into a record the caller keeps from message to message,
// as a reader that lets each record go after reading it does.
void BM_DecodeIntoAndRead(benchmark::State& state) {
  const SpinRecord& sent = messages().spin;
  const std::string bytes = encodedBytes(&sent, msgid::SlotsSpinRecord);
  SpinRecord record{};
  // The result is checked once before the timing; the loop then decodes the same bytes and leaves
  // the return value alone.
  if (!factory().decodeInto(bytes, msgid::SlotsSpinRecord, record) || readAll(record) != readAll(sent)) {
    state.SkipWithError("the decoded record differs");
  }
  for (auto _ : state) {
    factory().decodeInto(bytes, msgid::SlotsSpinRecord, record);
    // Reading the record in each round keeps the compiler from treating the repeated decodes into
    // it as dead work.
    benchmark::DoNotOptimize(readAll(record));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
  state.SetLabel(kLabels[0]);
}

void BM_FlatBuffersBuild(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int, auto*, auto) {
    std::size_t size = 0;
    for (auto _ : state) {
      // Both the builder and the buffer it hands out are new in each round, so their allocation
      // and release are timed, as they are for our encoder.
      flatbuffers::DetachedBuffer built = buildFb(record);
      benchmark::DoNotOptimize(built.data());
      size = built.size();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(size));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

void BM_FlatBuffersVerifyAndRead(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int, auto* root, auto) {
    using Root = std::remove_pointer_t<decltype(root)>;
    const flatbuffers::DetachedBuffer built = buildFb(record);
    // The sums are compared on a buffer built once outside the timing; the loop then reads that
    // same buffer over and over.
    if (readAll(record) != readAll(*flatbuffers::GetRoot<Root>(built.data()))) {
      state.SkipWithError("the FlatBuffers message differs");
    }
    for (auto _ : state) {
      // A verifier keeps running counts while it walks a message, so each round starts with a new
      // one.
      flatbuffers::Verifier verifier(built.data(), built.size());
      // The null argument means that no file identifier is expected in the buffer.
      if (!verifier.VerifyBuffer<Root>(nullptr)) state.SkipWithError("not verified");
      benchmark::DoNotOptimize(readAll(*flatbuffers::GetRoot<Root>(built.data())));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(built.size()));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

void BM_ProtobufSerialize(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int, auto*, auto) {
    // The message is built before the loop, so the figure leaves out the cost of filling it from
    // the record, a cost the FlatBuffers build does include.
    const auto message = pbMessage(record);
    for (auto _ : state) {
      std::string bytes;
      message.SerializeToString(&bytes);
      benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(message.ByteSizeLong()));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

void BM_ProtobufParseAndRead(benchmark::State& state) {
  withCase(state.range(0), [&](const auto& record, int, auto*, auto empty) {
    const std::string bytes = pbMessage(record).SerializeAsString();
    for (auto _ : state) {
      // A new message in each round means the parser allocates its submessages afresh, and their
      // destruction is timed as well, matching the decode and free of our own codec.
      decltype(empty) message;
      message.ParseFromString(bytes);
      benchmark::DoNotOptimize(readAll(message));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
  });
  state.SetLabel(kLabels[state.range(0)]);
}

// The range gives 0, 1 and 2, which serve both as the case number in withCase and as the index
// into kLabels.
BENCHMARK(BM_Encode)->ArgName("message")->DenseRange(0, 2);
BENCHMARK(BM_EncodeInto)->ArgName("message")->DenseRange(0, 2);
BENCHMARK(BM_FlatBuffersBuild)->ArgName("message")->DenseRange(0, 2);
BENCHMARK(BM_ProtobufSerialize)->ArgName("message")->DenseRange(0, 2);
BENCHMARK(BM_DecodeAndRead)->ArgName("message")->DenseRange(0, 2);
// This one takes no argument, as it handles the spin record alone.
BENCHMARK(BM_DecodeIntoAndRead);
BENCHMARK(BM_FlatBuffersVerifyAndRead)->ArgName("message")->DenseRange(0, 2);
BENCHMARK(BM_ProtobufParseAndRead)->ArgName("message")->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
