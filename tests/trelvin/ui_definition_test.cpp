// Dialogs built from definitions in resource archives, written by the
// dialog-definition compiler in every version the reader accepts, and the
// refusals of definitions that cannot be used.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogCompiler.h"
#include "qButton.h"
#include "qComboCtl.h"
#include "qEnhEditCtl.h"
#include "qEnhEditCtl2.h"
#include "qError.h"
#include "qFont.h"
#include "qFont2.h"
#include "qList.h"
#include "qNumEdit.h"
#include "qSlider.h"
#include "qStaticCtl.h"
#include "qSuitCase.h"
#include "qTabset.h"
#include "ui_fixture.h"

namespace ui_definition_test {

using namespace qSh;

namespace {

// Takes a definition from text to a live dialog: compile() turns the text into bytes, archiveOf()
// packs them as entry 0 of a new archive, and build() has a RecordingDialog read that entry. The
// fixture keeps one archive open at a time, so each build replaces the archive of the one before.
class DefinitionTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    folder_ = userRoot() / "dialogs";
    std::filesystem::create_directories(folder_);
    // An archive of pictures (entries 0 to 3) and a font (entry 4).
    pack("pictures.sui", [](qSuitCasePacker& p) {
      // Entries are numbered in the order they are added. The definitions below name them by
      // number, so a new entry belongs after the font, or the references to 0, 1 and 4 would
      // shift.
      for (uint32_t colour : {0xFF0000FFu, 0xFF00FF00u, 0xFF808080u, 0xFF404040u}) {
        qBitmap* b = DisplayTest::solid(30, 20, colour);
        p.add(b);
        b->release();
      }
      qFont* font = qFont::create(qFont::stdFont(4));
      p.add(font);
      font->release();
    });
  }
  std::string path(char const* name) const { return (folder_ / name).string(); }
  // The callback adds the entries, and commit() comes after it, when the archive's contents are
  // complete.
  void pack(char const* name, std::function<void(qSuitCasePacker&)> const& fill) {
    qSuitCasePacker packer(path(name).c_str());
    fill(packer);
    packer.commit();
  }
  // An archive whose entry 0 holds the definition bytes and entry 1 a picture.
  qSuitCase& archiveOf(std::vector<uint8_t> const& bytes) {
    // Each archive gets a name of its own because the previous one is still open while the new
    // file is written; it is closed only by the reset below.
    std::string name = "dialog" + std::to_string(++archives_) + ".sui";
    pack(name.c_str(), [&bytes](qSuitCasePacker& p) {
      p.add(bytes.data(), uint32_t(bytes.size()), tocEntry::dialog);
      qBitmap* b = DisplayTest::solid(30, 20, 0xFFFF00FF);
      p.add(b);
      b->release();
    });
    // The reference handed out stays valid until the next call or TearDown, whichever comes first,
    // since both destroy the archive.
    archive_.reset(new qSuitCase(path(name.c_str()).c_str()));
    return *archive_;
  }
  std::vector<uint8_t> compile(std::string const& text) {
    std::string withPaths = text;
    // Replaces the four characters of $DIR until none is left. The search restarts at the
    // beginning each time, so it ends only if the folder's path does not itself contain $DIR.
    for (std::size_t at; (at = withPaths.find("$DIR")) != std::string::npos;)
      withPaths.replace(at, 4, folder_.string());
    return dialogc::compile(withPaths);
  }
  RecordingDialog* build(std::vector<uint8_t> const& bytes, bool modal = false) {
    return new RecordingDialog(log, archiveOf(bytes), 0, modal);
  }
  // A definition that must build: a refusal fails the test with its message.
  RecordingDialog* build(std::string const& text) {
    // The exception is thrown on after being recorded, since there is no dialog to return and the
    // test could not go on.
    try {
      return build(compile(text));
    } catch (qError const& e) {
      ADD_FAILURE() << e.getMessage() << " " << e.getCode();
      throw;
    }
  }
  // Undoes SetUp in reverse: the archive is closed before the base fixture is taken down.
  void TearDown() override {
    archive_.reset();
    UiTest::TearDown();
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<qSuitCase> archive_;
  int archives_ = 0;
};

// Gives the same dialog for each version, with ids 1 to 8 for its controls, so that one set of
// expectations fits them all. Only the insets of control 7 depend on the version.
std::string gallery(int version) {
  std::string text = "version " + std::to_string(version) + "\n" +
                     "picture \"$DIR/pictures.sui\" 0\n"
                     "dialog id=100 rect=50,40,400,300 text=\"Settings\" attrib=0x8\n"
                     "push id=1 rect=20,40,80,24 text=\"OK\"\n"
                     "check id=2 rect=20,80,120,20 text=\"Sound\"\n"
                     "group id=3 rect=150,40,200,100 text=\"Size\" attrib=1 {\n"
                     "  radio id=4 rect=10,20,80,20 text=\"Small\"\n"
                     "  radio id=5 rect=10,45,80,20 text=\"Large\" disabled\n"
                     "}\n"
                     "static id=6 rect=20,120,100,20 text=\"Label\" hidden\n"
                     "static id=7 rect=20,150,99,99 theme=image picture=table:0 text=\"ignored\"";
  // The line of control 7 is left without a line break above so that this key can join its record.
  // Older versions must go without it, as the compiler refuses insets before version 4.
  if (version >= 4) text += " inset=1,2,3,4";
  return text + "\nuser id=8 rect=200,160,60,40\n";
}

}  // namespace

// Builds the gallery once for each version from 1 to 11. The dialog's recorded position 50,40
// gives way to centring: (640 - 400) / 2 = 120 and (480 - 300) / 2 = 90.
TEST_F(DefinitionTest, EveryVersionBuildsTheSameDialog) {
  for (int version = 1; version <= 11; ++version) {
    SCOPED_TRACE(version);
    RecordingDialog* d = build(gallery(version));
    EXPECT_FALSE(d->isVisible());  // shown by the program
    EXPECT_EQ(d->getId(), 100u);
    EXPECT_STREQ(d->getText(), "Settings");
    EXPECT_EQ(qDialog::getActive(), d);
    // Centred in the 640 x 480 port.
    EXPECT_EQ(d->getBounds(), (qRect<short>(120, 90, 400, 300)));
    struct row { unsigned long id; qCtl::ctlType kind; char const* text; };
    // Control 7 has a text in its record, yet an empty one is expected: a static control shown as
    // a picture drops its caption.
    for (row r : {row{1, qCtl::ctPushButton, "OK"}, row{2, qCtl::ct2StateButton, "Sound"},
                  row{3, qCtl::ctGroup, "Size"}, row{4, qCtl::ctRadioButton, "Small"},
                  row{5, qCtl::ctRadioButton, "Large"}, row{6, qCtl::ctStatic, "Label"},
                  row{7, qCtl::ctStatic, ""}, row{8, qCtl::ctUser, ""}}) {
      qCtl* c = d->getCtl(r.id);
      ASSERT_NE(c, nullptr) << r.id;
      EXPECT_EQ(c->getCtlType(), r.kind);
      EXPECT_STREQ(c->getText(), r.text);
    }
    // getCtl on the dialog also finds controls nested in a group, while their parent is the group
    // and not the dialog.
    EXPECT_EQ(d->getCtl(4)->getParent(), d->getCtl(3));
    EXPECT_FALSE(d->getCtl(5)->isEnabled());
    EXPECT_FALSE(d->getCtl(6)->isVisible());
    qCtl* picture = d->getCtl(7);
    EXPECT_EQ(picture->getTheme(), qCtl::stdImgTheme);
    // The size comes from the 30 x 20 picture, not from the 99 x 99 in the record.
    EXPECT_EQ(picture->getSize(), (qSize<short>(30, 20)));
    // Version 3 and older carry no insets.
    EXPECT_EQ(picture->getInset(), version >= 4 ? qInset<short>(1, 2, 3, 4) : qInset<short>());
    // Removes the dialog before the next version builds one with the same ids, so the rounds do
    // not mix.
    delete d;
  }
}

TEST_F(DefinitionTest, TheDialogWorksWithTheMouseAndTheKeys) {
  RecordingDialog* d = build(gallery(11));
  // A built dialog starts hidden, so it has to be shown and given a pass before it is sent input.
  d->setVisible(true);
  pass();
  click(at(d->getCtl(1)));
  key(qKbdEvent::vkTab);
  key(qKbdEvent::vkTab);
  // The other radio button, id 5, is disabled, so the choice ends on id 4. The log holds the
  // click's report for id 1 and then this one.
  key(qKbdEvent::vkDown);
  EXPECT_EQ(log, (reports{{1, 2}, {4, 1}}));
  EXPECT_TRUE(d->getCtl(4)->isSelected());
}

// The entry of kind 2 is passed over without taking a place in the font table. The TrueType entry
// after it is therefore table:0, and the cast shows that the control got that font.
TEST_F(DefinitionTest, AFontEntryOfAnotherKindAddsNoFont) {
  RecordingDialog* d = build(
      "version 11\nfont kind 2\nfont truetype 0 20 1000 1000\n"
      "dialog id=1 rect=0,0,200,100\nstatic id=2 rect=10,30,80,24 text=\"x\" font=table:0\n");
  EXPECT_NE(dynamic_cast<qFont2*>(d->getCtl(2)->getFont()), nullptr);
}

// Covers three origins: control 2 takes entry 4 of the picture archive through the font table, the
// dialog a standard font, and control 3 inherits.
TEST_F(DefinitionTest, FontsComeFromTheTablesTheOwnArchiveAndTheStandardFonts) {
  RecordingDialog* d = build(
      "version 6\nfont archive \"$DIR/pictures.sui\" 4\n"
      "dialog id=1 rect=0,0,300,100 font=std:20\n"
      "static id=2 rect=10,30,80,24 font=table:0\n"
      "static id=3 rect=10,60,80,24\n");
  // The heights are compared, not the pointers, because the control's font was read from the
  // archive and is a different object from the one created here.
  qFont* expected = qFont::create(qFont::stdFont(4));
  EXPECT_EQ(d->getCtl(2)->getFont()->getHeight(), expected->getHeight());
  expected->release();
  EXPECT_NE(d->getFont(), app().getDefaultFont());
  // A control without a font of its own takes the dialog's.
  EXPECT_EQ(d->getCtl(3)->getFont(), d->getFont());
}

TEST_F(DefinitionTest, APictureButtonMissingAPictureBecomesACaptionedButton) {
  RecordingDialog* d = build(
      "version 4\npicture \"$DIR/pictures.sui\" 0\npicture \"$DIR/pictures.sui\" 1\n"
      "dialog id=1 rect=0,0,300,100\n"
      "push id=2 rect=10,30,80,24 text=\"Go\" colour=0xFF112233 theme=image picture=table:0 "
      "pictures=table:1,own:0\n"
      "push id=3 rect=100,30,80,24 theme=image picture=table:0 pictures=table:1,own:1 inset=1,1,1,1\n");
  // The record of button 2 lists own:0, which is the definition itself and not a picture. That one
  // missing picture is enough to give up the picture theme, so the button falls back to its
  // caption and colour. Button 3 lists own:1, a real picture, and keeps the theme.
  qCtl* captioned = d->getCtl(2);
  EXPECT_EQ(captioned->getTheme(), qCtl::stdTheme);
  EXPECT_STREQ(captioned->getText(), "Go");
  EXPECT_EQ(captioned->getColor(), qColorSpec(0xFF112233));
  // Before version 5 the disabled picture serves as the disabled-pressed one.
  qCtl* pictured = d->getCtl(3);
  EXPECT_EQ(pictured->getTheme(), qCtl::stdImgTheme);
  EXPECT_EQ(pictured->getInset(), (qInset<short>(1, 1, 1, 1)));
  // Selecting and then disabling brings the button into the disabled-pressed state, for which its
  // record names no separate picture.
  pictured->setSelected(true);
  pictured->setEnabled(false);
  EXPECT_NE(pictured->getImage(), nullptr);
}

TEST_F(DefinitionTest, OldTextControlsGetTheirStyleBitsAndKindsToComeStandInForThePlaceholders) {
  // Versions 6 and 7 lie on either side of a change in how text records are read.
  for (int version : {6, 7}) {
    RecordingDialog* d = build("version " + std::to_string(version) +
                               "\ndialog id=1 rect=0,0,300,100\ntext id=2 rect=10,30,80,24 attrib=0x1\n"
                               "slider id=3 rect=10,60,80,24 values=0,10,1,5,2\n"
                               "tabset id=4 rect=10,90,80,24 tabs=1:\"One\",2:\"Two\"\n");
    // The record holds 0x1. Reading version 6 adds the bits 0x60, which gives 0x61; version 7
    // takes the attributes as written.
    EXPECT_EQ(d->getCtl(2)->getAttrib() & 0x61, version < 7 ? 0x61u : 0x1u);
    EXPECT_NE(d->getCtl(3), nullptr);
    auto* tabs = dynamic_cast<qTabset*>(d->getCtl(4));
    ASSERT_NE(tabs, nullptr);
    // The count is asserted first because the checks below use index 1. Tab ids come from the
    // definition, while getSelected() gives an index, so the first tab is 0 although its id is 1.
    ASSERT_EQ(tabs->getTabCount(), 2);
    EXPECT_EQ(tabs->getTabId(1), 2u);
    EXPECT_STREQ(tabs->getTabText(1), "Two");
    EXPECT_EQ(tabs->getSelected(), 0);
    // The flag must be gone once the tab set is built, or its layout would stay suspended.
    EXPECT_FALSE(tabs->getAttrib() & qCtl::attrLayoutSuspended);
    delete d;
  }
}

namespace {

// As a template function it can be stored in a table as a plain pointer, one for each class. It
// also accepts classes derived from T, and it gives false for a null control.
template <typename T>
bool builtAs(qCtl* ctl) {
  return dynamic_cast<T*>(ctl) != nullptr;
}

}  // namespace

TEST_F(DefinitionTest, EveryControlKindIsBuiltAsItsOwnClass) {
  struct row {
    char const* word;
    char const* keys;    // beside the id and a rectangle
    qCtl::ctlType kind;
    bool (*isItsClass)(qCtl*);
  };
  // For the numeric field the order is step 1, big step 5, value 3, maximum 10 and minimum 0, so
  // the value lies within its range.
  char const* five = "values=1,5,3,10,0";
  row const rows[] = {
      {"push", "text=\"Go\"", qCtl::ctPushButton, builtAs<qPushButton>},
      {"check", "", qCtl::ct2StateButton, builtAs<q2StateButton>},
      {"group", "", qCtl::ctGroup, builtAs<qGroupCtl>},
      {"radio", "", qCtl::ctRadioButton, builtAs<qRadioButton>},
      {"static", "text=\"Label\"", qCtl::ctStatic, builtAs<qStaticCtl>},
      // Edit fields, text displays and rich text controls are HTML edit controls.
      {"edit", "", qCtl::ctEnhEdit2, builtAs<qEnhEditCtl2>},
      {"numedit", five, qCtl::ctNumEdit, builtAs<qNumEdit>},
      {"list", "", qCtl::ctList, builtAs<qListCtl>},
      {"text", "", qCtl::ctEnhEdit2, builtAs<qEnhEditCtl2>},
      {"combo", "", qCtl::ctCombo, builtAs<qComboCtl>},
      {"scrollbar", five, qCtl::ctScrollBar, builtAs<qScrollBar>},
      {"slider", five, qCtl::ctSlider, builtAs<qSliderCtl>},
      {"miniscroll", five, qCtl::ctMiniScroll, builtAs<qMiniScroll>},
      {"user", "", qCtl::ctUser, builtAs<qUserCtl>},
      {"richedit", "", qCtl::ctEnhEdit2, builtAs<qEnhEditCtl2>},
      // The second list kind builds the same list box.
      {"list2", "", qCtl::ctList, builtAs<qListCtl>},
      {"tabset", "tabs=1:\"One\"", qCtl::ctTabset, builtAs<qTabset>},
  };
  std::string text = "dialog id=100 rect=0,0,600,400\n";
  // The id is the row's index plus 1, which lets the loop below find each control without storing
  // ids in the table. The shared rectangle does no harm, since only the class and kind are
  // checked.
  for (std::size_t i = 0; i < std::size(rows); ++i)
    text += std::string(rows[i].word) + " id=" + std::to_string(i + 1) + " rect=10,10,60,40 " + rows[i].keys + "\n";
  RecordingDialog* d = build(text);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].word);
    qCtl* c = d->getCtl(i + 1);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(rows[i].isItsClass(c));
    // A placeholder is the right result for a user record alone. For the other kinds it would mean
    // that the reader did not build the real control.
    if (rows[i].kind != qCtl::ctUser) {
      EXPECT_FALSE(builtAs<qDummyUserCtl>(c)) << "a placeholder";
    }
    EXPECT_EQ(c->getCtlType(), rows[i].kind);
  }
  delete d;
}

TEST_F(DefinitionTest, TextRecordsTakeTheConstructionTheirThemeIndexNames) {
  struct row {
    char const* record;  // beside the id and a rectangle
    qTheme* theme;
    bool pictured;
    uint32_t colour;
  };
  // A colour of 0 means that the row does not check the colour. The rows differ in whether a
  // picture is named and whether the kind can use one, which together decide theme and image.
  row const rows[] = {
      // A rich text control named with pictures is drawn from the record's.
      {"richedit theme=image picture=own:1 inset=2,2,2,2", qCtl::stdImgTheme, true, 0},
      // Without its picture it takes the record's colour and the standard look.
      {"richedit theme=image colour=0xFF336699", qCtl::stdTheme, false, 0xFF336699},
      // The other text kinds have no picture: the picture theme's standard look.
      {"edit theme=image picture=own:1", qCtl::stdImgTheme, false, 0},
      {"text theme=image", qCtl::stdImgTheme, false, 0},
      {"edit colour=0xFF112233", qCtl::stdTheme, false, 0xFF112233},
  };
  std::string text = "dialog id=100 rect=0,0,600,400\n";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    std::string record = rows[i].record;
    // Splits the record at its first space so that id and rectangle go right after the kind word.
    // Row 4 becomes "edit id=5 rect=10,10,60,40 colour=0xFF112233". A row therefore needs at least
    // one key: without a space the second substr would throw.
    std::size_t space = record.find(' ');
    text += record.substr(0, space) + " id=" + std::to_string(i + 1) + " rect=10,10,60,40" + record.substr(space) + "\n";
  }
  RecordingDialog* d = build(text);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    row const& r = rows[i];
    SCOPED_TRACE(r.record);
    qCtl* c = d->getCtl(i + 1);
    ASSERT_TRUE(builtAs<qEnhEditCtl2>(c));
    EXPECT_EQ(c->getTheme(), r.theme);
    // Compared as two truth values, so a row also fails when a control has a picture that it
    // should not have.
    EXPECT_EQ(c->getImage() != nullptr, r.pictured);
    if (r.pictured) {
      EXPECT_EQ(c->getInset(), (qInset<short>(2, 2, 2, 2)));
    }
    if (r.colour) {
      EXPECT_EQ(c->getColor(), qColorSpec(r.colour));
    }
  }
  delete d;
}

TEST_F(DefinitionTest, EditNumericAndComboRecordsKeepTheirAttributesAndNumbers) {
  // Versions 6 and 7 lie on either side of the change in edit attributes, and 11 is the newest
  // version the reader accepts.
  for (int version : {6, 7, 11}) {
    SCOPED_TRACE(version);
    RecordingDialog* d = build("version " + std::to_string(version) +
                               "\ndialog id=1 rect=0,0,300,200\n"
                               "edit id=2 rect=10,30,120,24 attrib=0x22\n"
                               "numedit id=3 rect=10,60,80,24 values=2,10,15,40,-5\n"
                               "combo id=4 rect=10,90,120,24 attrib=0x5\n");
    // Before version 7 an edit record holds the edit field's own bits
    // (0x02 password, 0x20 multi-line), turned into the engine's (0x04, 0x40).
    auto* edit = dynamic_cast<qEnhEditCtl*>(d->getCtl(2));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getTrueAttrib() & 0x7F, version < 7 ? 0x44u : 0x22u);
    // The five numbers: step, big step, value, maximum, minimum.
    auto* number = dynamic_cast<qNumEdit*>(d->getCtl(3));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getIncr(), 2);
    EXPECT_EQ(number->getBigIncr(), 10);
    EXPECT_EQ(number->getValue(), 15);
    EXPECT_EQ(number->getMax(), 40);
    EXPECT_EQ(number->getMin(), -5);
    // List only and centred: the edit part is read-only and centred.
    auto* combo = dynamic_cast<qComboCtl*>(d->getCtl(4));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->getAttrib() & 0xF, 0x5u);
    // The combo control has to pass its attributes on to the edit field inside it, where they are
    // different bits, so the inner control is checked as well.
    EXPECT_EQ(combo->internalGetEdit()->getTrueAttrib() & (qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrCentred),
              qEnhEditCtl::attrReadOnly | qEnhEditCtl::attrCentred);
    delete d;
  }
}

TEST_F(DefinitionTest, AListRecordAskingForPopupModeStaysInItsDialog) {
  // The record is tried shown and hidden, as neither way may let the list leave its dialog.
  for (char const* shown : {"", " hidden"}) {
    SCOPED_TRACE(*shown ? "hidden" : "shown");
    RecordingDialog* d = build(std::string("dialog id=1 rect=0,0,300,200\nlist id=2 rect=10,10,100,80 attrib=0x10") +
                               shown + "\n");
    qCtl* list = d->getCtl(2);
    ASSERT_NE(list, nullptr);
    // With popup mode dropped, the list stays a child of the dialog and no modal entry appears on
    // the display.
    EXPECT_EQ(list->getParent(), d);
    EXPECT_EQ(list->getAttrib() & qList::attrPopupMode, 0u);
    EXPECT_TRUE(qApp::display->getModalList().empty());
    delete d;
    // Walks the display's layers after the dialog is gone. A list that had moved to the display
    // would not have been deleted with the dialog and would show up here; only placeholder layers
    // may remain.
    for (qLayer* l = qApp::display->getFirst(); l; l = l->getNext())
      EXPECT_EQ(l->getType(), qLayer::ltPlaceHolder) << "a layer outlived its dialog";
  }
}

TEST_F(DefinitionTest, TheModalFlagAndPlaceholdersOfAProgram) {
  // The text is compiled here because only the overload of build() that takes bytes has the modal
  // flag.
  RecordingDialog* d = build(compile("dialog id=1 rect=0,0,300,100\nuser id=9 rect=10,30,80,24\n"), true);
  EXPECT_TRUE(d->getAttrib() & qDialog::attrModal);
  EXPECT_TRUE(qDialog::hasModalDialog());
  // The control shares id 9 with the user record, which is how plugIn finds its place. It need not
  // be a user control: a static one takes over the rectangle just as well.
  auto* own = new qStaticCtl(9, qApp::display, 0, {0, 0, 1, 1}, "mine", 0, qColorSpec(0u), nullptr);
  own->plugIn(d);
  EXPECT_EQ(d->getCtl(9), own);
  EXPECT_EQ(own->getBounds(), (qRect<short>(10, 30, 80, 24)));
}

TEST_F(DefinitionTest, PlugInThemesAreLoadedByPlainModuleName) {
  RecordingDialog* d = build(
      "theme plugin \"themeplugin\" \"blue\"\ndialog id=1 rect=0,0,300,100\n"
      "push id=2 rect=10,30,80,24 theme=0\n");
  // theme=0 in the record is an index into the definition's theme table, here its single plug-in
  // entry.
  qTheme* theme = d->getCtl(2)->getTheme();
  ASSERT_NE(theme, nullptr);
  // Method 0 of the test plug-in gives back the argument it was created with, which shows that the
  // definition's second string reached it.
  EXPECT_EQ(*static_cast<std::string*>(theme->getMethod(0)), "blue");
  // Held by the control alone once the definition is read.
  EXPECT_EQ(theme->getRefCount(), 1);
  delete d;
}

namespace {

// A definition and the bytes it is changed into.
struct refusal {
  char const* name;
  std::string text;
  // Runs on the compiled bytes, so a row can hold damage that the compiler itself would refuse to
  // write, such as version 12.
  std::function<void(std::vector<uint8_t>&)> change;
  char const* message;
  // What the code means depends on the message: the version read for an unsupported version, the
  // position in the table for a bad font reference, and 0 in many other rows.
  long code;
};

}  // namespace

TEST_F(DefinitionTest, UnusableDefinitionsAreRefusedWithTheirErrors) {
  auto none = [](std::vector<uint8_t>&) {};
  std::string dialogLine = "dialog id=1 rect=0,0,300,100\n";
  std::vector<uint8_t> plain = compile(dialogLine);
  // Two bytes of marker, two of version and a 16-bit count for each of three empty tables make 10.
  // Cutting at 10 + 7 = 17 thus ends the data inside the dialog's own record. This holds only for
  // a definition without table entries.
  std::size_t tablesEnd = 2 + 2 + 3 * 2;
  // Rows using none are wrong in what their text asks for, though the compiler accepts them; the
  // others spoil a valid definition afterwards. In "not a font" the first reference is good and
  // the second is not, hence code 1.
  std::vector<refusal> rows = {
      {"version 12", dialogLine, [](std::vector<uint8_t>& b) { b[2] = 12; }, "Unsupported Dialog Definition version", 12},
      {"version 0", dialogLine, [](std::vector<uint8_t>& b) { b[2] = 0; }, "Unsupported Dialog Definition version", 0},
      {"marker", dialogLine, [](std::vector<uint8_t>& b) { b[0] = 1; }, "Unsupported Dialog Definition version", 11},
      {"empty", dialogLine, [](std::vector<uint8_t>& b) { b.clear(); }, "Unsupported Dialog Definition version", 0},
      {"missing font archive", "font archive \"$DIR/none.sui\" 0\n" + dialogLine, none, "Bad external Font reference", 0},
      {"not a font", "font archive \"$DIR/pictures.sui\" 4\nfont archive \"$DIR/pictures.sui\" 0\n" + dialogLine, none,
       "Bad external Font reference", 1},
      {"no such face", "font truetype 99 20 1000 1000\n" + dialogLine, none, "Font load failed", 0},
      {"missing picture archive", "picture \"$DIR/none.sui\" 0\n" + dialogLine, none, "Bad external Image reference", 0},
      {"not a picture", "picture \"$DIR/pictures.sui\" 4\n" + dialogLine, none, "Bad external Image reference", 0},
      {"dialog cut short", dialogLine, [tablesEnd](std::vector<uint8_t>& b) { b.resize(tablesEnd + 7); },
       "Invalid dialog definition!", 0},
      {"dialog font kind", "dialog id=1 rect=0,0,300,100 font=kind:3:0\n", none, "Bad dialog data", 0},
      {"dialog font index", "dialog id=1 rect=0,0,300,100 font=table:0\n", none, "Bad dialog data", 0},
      {"dialog picture index", "dialog id=1 rect=0,0,300,100 picture=table:2\n", none, "Bad dialog data", 0},
      {"dialog theme index", "dialog id=1 rect=0,0,300,100 theme=0\n", none, "Bad dialog data", 0},
      {"dialog without theme", "dialog id=1 rect=0,0,300,100 theme=none\n", none, "Bad dialog data", 0},
      {"dialog plug-in missing", "theme plugin \"nothere\" \"\"\ndialog id=1 rect=0,0,300,100 theme=0\n", none,
       "Bad dialog data", 0},
      {"popup record", dialogLine + "control kind=9 id=2\n", none, "Invalid Dialog definition", 0},
      {"unknown kind", dialogLine + "control kind=20 id=2\n", none, "Invalid Dialog definition", 0},
      {"control theme index", dialogLine + "push id=2 theme=3\n", none, "Invalid Dialog definition", 0},
      {"control font index", dialogLine + "push id=2 font=table:1\n", none, "Invalid Dialog definition", 0},
      {"control picture index", dialogLine + "push id=2 theme=image picture=table:0\n", none,
       "Invalid Dialog definition", 0},
      {"button picture index", dialogLine + "push id=2 theme=image pictures=table:4\n", none,
       "Invalid Dialog definition", 0},
      {"plug-in not a plain name", "theme plugin \"../themeplugin\" \"\"\n" + dialogLine + "push id=2 theme=0\n",
       none, "Invalid Dialog definition", 0},
      {"plug-in without a theme", "theme plugin \"themeplugin\" \"none\"\n" + dialogLine + "push id=2 theme=0\n",
       none, "Invalid Dialog definition", 0},
      {"control cut short", dialogLine + "push id=2 text=\"long enough\"\n",
       [](std::vector<uint8_t>& b) { b.resize(b.size() - 6); }, "Invalid Dialog definition", 0},
      {"children missing", dialogLine + "push id=2\n", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); },
       "Invalid Dialog definition", 0},
  };
  // Nests 20 groups, more than the reader allows. The braces are closed again because the compiler
  // would refuse the text otherwise, and the reader would never see it.
  std::string deep = dialogLine;
  for (int i = 0; i < 20; ++i) deep += "group id=3 rect=0,0,100,100 {\n";
  for (int i = 0; i < 20; ++i) deep += "}\n";
  rows.push_back({"nested too deep", deep, none, "Invalid Dialog definition", 0});
  for (refusal const& r : rows) {
    SCOPED_TRACE(r.name);
    // Compiling stays outside the try block, so an error in a row's text is not taken for the
    // reader's refusal.
    std::vector<uint8_t> bytes = compile(r.text);
    r.change(bytes);
    try {
      // Uses the overload for bytes, since the one for text would record the expected refusal as a
      // failure.
      build(bytes);
      ADD_FAILURE() << "built";
    } catch (qShellError const& e) {
      EXPECT_STREQ(e.getMessage(), r.message);
      EXPECT_EQ(e.getCode(), r.code);
    }
    // Nothing of the refused dialog stays behind.
    EXPECT_EQ(displayLayers(), 0);
    // Checked after each row, so that a leftover is reported under the row that caused it and not
    // a later one.
    EXPECT_EQ(qDialog::getActive(), nullptr);
    EXPECT_TRUE(display().getModalList().empty());
  }
  // An entry that is not a definition.
  qSuitCase& archive = archiveOf(plain);
  // Entry 1 of the archive is the picture. The definition in entry 0 is valid, so the refusal can
  // only come from the kind of entry asked for, and the code is the entry's number.
  try {
    new RecordingDialog(log, archive, 1);
    ADD_FAILURE() << "built from a picture";
  } catch (qShellError const& e) {
    EXPECT_STREQ(e.getMessage(), "Missing or invalid suitcase dialog entry!");
    EXPECT_EQ(e.getCode(), 1);
  }
}

TEST(DialogCompiler, RefusesWhatItCannotWrite) {
  struct row { char const* text; char const* error; };
  for (row r : {row{"push id=1\n", "line 1: controls must follow the dialog"},
                row{"version 12\n", "line 1: out of range: 12"},
                row{"version 3\ndialog inset=1,2,3,4\n", "line 2: insets need version 4 or later"},
                row{"version 10\nfont truetype 0 12 1000 1000\n", "line 2: TrueType font entries need version 11"},
                row{"dialog\npush id=70000\n", "line 2: out of range: 70000"},
                row{"dialog\npush text=\"open\n", "line 2: unterminated text"},
                row{"dialog\ngroup {\n", "line 2: a { is not closed"},
                row{"dialog\n}\n", "line 2: unexpected }"},
                row{"dialog\npush colour\n", "line 2: expected KEY=VALUE: colour"},
                row{"dialog\nwidget\n", "line 2: widget must come before the dialog"},
                row{"", "line 0: no dialog or menu"},
                row{"menu kind=5\n", "line 1: a menu is of kind 9 or 18"},
                row{"menu\npush id=1\n", "line 2: a menu holds items and separators: push"},
                row{"menu\nitem id=1\n", "line 2: an item needs a text (a separator has none)"},
                row{"picture \"p.sui\" 0\nmenu\n", "a menu has no picture table"},
                row{"font archive \"a\" 0\nfont archive \"b\" 1\nmenu\n", "a menu has one font and one theme at most"}}) {
    try {
      dialogc::compile(r.text);
      ADD_FAILURE() << r.text;
    } catch (std::runtime_error const& e) {
      EXPECT_STREQ(e.what(), r.error) << r.text;
    }
  }
}

// A menu is its kind and version, the flags of the font and theme records
// that follow, its own record, a zero word and its items.
TEST(DialogCompiler, WritesMenusWithTheirHeaderRecordsAndItems) {
  std::vector<uint8_t> bytes = dialogc::compile(
      "version 1\nmenu id=3 colour=0xFF102030\nitem id=1 text=\"Copy\"\nseparator\nitem id=4 text=\"Find\"\n");
  // Reads 16 bits with the low byte first. It captures the vector by reference, so it goes on
  // working when the second menu is assigned to the same variable. The caller must keep at + 1
  // inside the vector.
  auto word = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  EXPECT_EQ(word(0), 9);
  EXPECT_EQ(word(2), 1);
  EXPECT_EQ(word(4), 0);  // no font record
  EXPECT_EQ(word(6), 0);  // no theme record
  EXPECT_EQ(word(8), 3);  // the record's id
  // 15 words, two 32-bit values and three bytes in version 1, no text.
  std::size_t after = 8 + 15 * 2 + 8 + 3;
  // The colour is the second of the two 32-bit values, so it starts 4 bytes after the 15 words.
  // The lowest byte of 0xFF102030 comes first.
  EXPECT_EQ(bytes[8 + 30 + 4], 0x30);  // the colour's low byte
  // The record ends at 8 + 30 + 8 + 3 = 49. The zero word stands there, the number of items at 51,
  // and the items start at 53.
  EXPECT_EQ(word(after), 0);
  EXPECT_EQ(word(after + 2), 3);
  std::vector<uint8_t> items(bytes.begin() + std::ptrdiff_t(after + 4), bytes.end());
  // Each item is a zero word, its id as a word, a length byte and the text. The separator has id 0
  // and no text, so it is five zero bytes, and it counts as one of the three items.
  EXPECT_EQ(items, (std::vector<uint8_t>{0, 0, 1, 0, 4, 'C', 'o', 'p', 'y', 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 'F', 'i', 'n', 'd'}));

  // Version 11 with a TrueType font and a plug-in theme in the header.
  bytes = dialogc::compile(
      "font truetype 2 14 0 0\ntheme plugin \"themeplugin\" \"blue\"\nmenu kind=18 font=table:0 theme=0\n");
  EXPECT_EQ(word(0), 18);
  // With a font present its record follows the flag directly: one source byte and four words, 9
  // bytes from offset 6. That moves the theme flag from 6 to 15.
  EXPECT_EQ(word(4), 1);
  EXPECT_EQ(bytes[6], 1);  // TrueType source
  EXPECT_EQ(word(7), 2);
  EXPECT_EQ(word(9), 14);
  EXPECT_EQ(word(15), 1);  // theme record follows
  EXPECT_EQ(bytes[19], 1);  // a plug-in
  // The name is stored with its length in front, and "themeplugin" has 11 characters.
  EXPECT_EQ(bytes[20], 11);
}

}  // namespace ui_definition_test
