// Arbitrary bytes as what reaches an HTML edit control from outside: the
// platform clipboard's contents (UTF-8 from other programs), the control's
// text, and a run of keys, pastes, coloured chat lines, removals,
// selections, mouse presses, drags and double clicks, finds, the text
// turned into a parsed, laid-out and drawn page (chat and help pages are
// markup from others), pictures, and chat collected while updating is off
// or laid out from where the page ended. As plain text the control keeps a
// selection inside its text and a line table that describes it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzApplication.h"
#include "qDisplay.h"
#include "qEnhEditCtl2.h"
#include "qEvent.h"

using namespace qSh;

namespace {

// Takes the bytes up to the next 0 (or the end).
std::string takeField(uint8_t const*& data, uint8_t const* end) {
  uint8_t const* stop = static_cast<uint8_t const*>(std::memchr(data, 0, end - data));
  if (!stop) stop = end;
  std::string field(reinterpret_cast<char const*>(data), stop - data);
  data = stop == end ? end : stop + 1;
  return field;
}

constexpr qKbdEvent::qVirtkey kKeys[] = {
    qKbdEvent::vkLeft, qKbdEvent::vkRight, qKbdEvent::vkUp,       qKbdEvent::vkDown,
    qKbdEvent::vkHome, qKbdEvent::vkEnd,   qKbdEvent::vkPageUp,   qKbdEvent::vkPageDown,
    qKbdEvent::vkDelete, qKbdEvent::vkBackspace, qKbdEvent::vkReturn,
    qKbdEvent::qVirtkey(qKbdEvent::vkA + 2), qKbdEvent::qVirtkey(qKbdEvent::vkA + 21),
    qKbdEvent::qVirtkey(qKbdEvent::vkA + 23),
};

// A failed find shows no notice: the notice is a dialog of its own.
class FuzzEdit : public qEnhEditCtl2 {
 public:
  using qEnhEditCtl2::qEnhEditCtl2;
  void FindDone() override {}
};

// The text shown as a page, as a help page is: a read-only multi-line
// control lays out a text that starts with an html tag as a parsed page.
void showPage(qEnhEditCtl& edit, std::string const& text) {
  edit.setAttrib(qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrMultiLine);
  edit.setText(text.c_str());
}

// A press, move or release of the left button, or a double click, at one of
// 16 x 16 points over the control and a little beyond it.
qMouseEvent mouseEvent(uint8_t kind, uint8_t where, qLayer* layer) {
  static constexpr qMouseEvent::mouseEvType kTypes[] = {qMouseEvent::leftDown, qMouseEvent::mouseMove,
                                                        qMouseEvent::leftUp, qMouseEvent::leftDown};
  qMouseEvent::mouseEvType type = kTypes[kind % 4];
  qEvent::mouseButtonState buttons = type == qMouseEvent::leftUp ? qEvent::mbNone : qEvent::mbLeft;
  return qMouseEvent(type, buttons, qEvent::kqNone, (where & 15) * 9 - 8, (where >> 4) * 5 - 4, kind % 4 == 3,
                     layer);
}

void check(qEnhEditCtl const& edit) {
  if (edit.IsHTML()) return;  // a page's selection and lines are page pixels
  int start = 0, length = 0;
  edit.getSelect(start, length);
  int size = edit.textLength();
  if (start < 0 || length < 0 || start + length > size) std::abort();
  auto const& lines = edit.internalGetLines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] < 0 || lines[i] > size || (i > 0 && lines[i] <= lines[i - 1])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size > 1 << 14) return 0;
  headlessIFace& platform = fuzzApplication::start();
  uint8_t const* end = data + size;
  platform.setPlatformClipboard(takeField(data, end));
  std::string text = takeField(data, end);
  uint32_t attributes = data < end ? *data++ : 0;
  auto* edit = new FuzzEdit(1, qApp::display, 0, {0, 0, 120, 60}, text.c_str(), 0xFF000000u, attributes & 0xFF,
                            0xFFFFFFFFu, nullptr);
  edit->setVisible(true);  // shown, so that the display draws it
  edit->internalSetFocus(true);
  while (end - data >= 2) {
    uint8_t op = *data++, argument = *data++;
    int keyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
    switch (op % 9) {
      case 0: {
        auto keys = qEvent::keyQualState((argument & 1 ? qEvent::kqShift : 0) |
                                         (argument & 2 ? qEvent::kqControl | qEvent::kqControlBase : 0));
        edit->handleKbd(qKbdEvent(true, false, kKeys[(argument >> 2) % keyCount], keys, 0, nullptr));
        break;
      }
      case 1: {
        char typed = static_cast<char>(argument);
        edit->handleKbd(qKbdEvent(true, false, qKbdEvent::vkA, qEvent::kqNone, 1, &typed));
        break;
      }
      case 2: {
        // A chat line: a piece of the text, perhaps with a line end, in
        // red, perhaps on green (on a page: escaped, at the body's end).
        static constexpr qColorSpec kRed(0xFFFF0000u), kGreen(0xFF00FF00u);
        std::string line = text.substr(argument % (text.size() + 1), 6) + (argument & 2 ? "\r\n" : "");
        edit->insertText(line.c_str(), argument % 16 - 1, argument / 16, &kRed, argument & 1 ? &kGreen : nullptr,
                         argument & 4);
        break;
      }
      case 3: edit->removeText(argument % 16, argument / 16); break;
      case 4: edit->setSelect(argument % 32 - 4, argument / 32); break;
      case 5: edit->setTextLimit(argument % 64 - 8); break;
      case 6: edit->handleMouse(mouseEvent(op / 9, argument, edit)); break;
      case 7: {
        // A piece of the control's text as the pattern, found either way.
        std::string pattern = text.substr(argument % (text.size() + 1), argument % 5 + 1);
        if (op / 9 % 2)
          edit->FindPrev(pattern, false);
        else
          edit->FindNext(pattern, false);
        break;
      }
      case 8:
        switch (argument & 1 ? 0 : 1 + argument / 2 % 5) {
          case 0: showPage(*edit, text); break;
          case 1: edit->DisposeHTML(); break;
          case 2: edit->UpdateHTML(argument & 16); break;
          case 3: edit->EnableHTMLContinue(argument & 16); break;
          case 4: edit->AppendImage("smiley"); break;
          case 5: edit->ConvertToHTML(); break;
        }
        qApp::display->update();
        break;
    }
    check(*edit);
  }
  delete edit;
  return 0;
}
