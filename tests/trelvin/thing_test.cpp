/*
 * Exercises the registry that links live qThing objects, and the text that error objects build.
 * Constructing a thing appends it to one global list and deleting it unlinks it, so the list tests
 * share state and must leave no object behind. They read the list through liveThings, which
 * filters out the two standard themes. The error tests stand apart and only build error objects
 * and read them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qTheme.h"
#include "qError.h"
#include "qThing.h"

namespace thing_test {

using namespace qSh;

namespace {

class Thing : public qThing {
 public:
  explicit Thing(internalType type = itList) { setInternalType(type); }
  using qThing::allocExtension;
  using qThing::getExtension;
};

// Survives its first bulk deletion, as a firing timer does.
class Stubborn : public qThing {
 public:
  // Leaves the object in place, so a bulk deletion has to move past it by itself, and a test can
  // keep one on the stack.
  void internalSaferDelete() override { ++deleteCalls; }
  int deleteCalls = 0;
};

// The live objects a test made: the standard themes exist from the start.
std::vector<qThing*> liveThings() {
  std::vector<qThing*> all;
  // A null key matches every object here, whereas deleteAll treats null as matching none.
  for (qThing* t = qThing::findFirst(nullptr); t; t = qThing::findNext(t, nullptr))
    if (t != qCtl::stdTheme && t != qCtl::stdImgTheme) all.push_back(t);
  return all;
}

}  // namespace

TEST(Thing, AllocTypeStartsAt66) {
  // The counter outlives each call, so these exact numbers hold only if nothing in the process has
  // drawn a type earlier.
  EXPECT_EQ(qThing::allocType(), 66);
  EXPECT_EQ(qThing::allocType(), 67);
}

TEST(Thing, GlobalListKeepsOrderAndLastThing) {
  auto* a = new Thing;
  auto* b = new Thing;
  auto* c = new Thing;
  EXPECT_EQ(liveThings(), (std::vector<qThing*>{a, b, c}));
  // Removing from the middle leaves lastThing alone; removing the tail moves it back to the
  // previous survivor.
  delete b;
  EXPECT_EQ(liveThings(), (std::vector<qThing*>{a, c}));
  EXPECT_EQ(qThing::lastThing, c);
  delete c;
  EXPECT_EQ(qThing::lastThing, a);
  delete a;
  EXPECT_TRUE(liveThings().empty());
  EXPECT_EQ(qThing::lastThing, qCtl::stdImgTheme);
}

TEST(Thing, FindByKeyAndDeleteAll) {
  int owner = 0;
  // Lives on the stack, so a bulk deletion that wrongly picked it would delete memory not from the
  // heap.
  Thing unkeyed;
  auto* first = new Thing;
  auto* second = new Thing;
  first->setKey(&owner);
  second->setKey(&owner);
  EXPECT_EQ(qThing::findFirst(&owner), first);
  EXPECT_EQ(qThing::findNext(first, &owner), second);
  EXPECT_EQ(qThing::findNext(second, &owner), nullptr);
  qThing::deleteAll(&owner);
  EXPECT_EQ(liveThings(), (std::vector<qThing*>{&unkeyed}));
  qThing::deleteAll(nullptr);  // a null key deletes nothing
  EXPECT_EQ(liveThings().size(), 1u);
}

TEST(Thing, DeleteAllStepsPastObjectThatSurvives) {
  int owner = 0;
  Stubborn s;
  s.setKey(&owner);
  qThing::deleteAll(&owner);
  EXPECT_EQ(s.deleteCalls, 1);
  // The key is cleared even though the object survived.
  EXPECT_EQ(s.getKey(), nullptr);
}

TEST(Thing, ExtensionsOncePerOwnTag) {
  Thing t(itList);
  EXPECT_EQ(t.allocExtension(0, 8), nullptr);
  EXPECT_EQ(t.allocExtension(itBitmap, 8), nullptr);  // not the object's own type
  // The tag equals the type set in the constructor, so this first request succeeds with zeroed
  // memory; a repeat gets null.
  auto* block = static_cast<unsigned char*>(t.allocExtension(itList, 16));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(t.allocExtension(itList, 16), nullptr);
  EXPECT_EQ(t.getExtension(itList), block);
}

TEST(Thing, IsStdThingRecognisesOnlyThings) {
  Thing t;
  struct NotAThing {
    virtual ~NotAThing() = default;
    char bytes[16] = "xxxxxxxxxxxxxxx";
  } other;
  EXPECT_TRUE(qThing::isStdThing(&t));
  EXPECT_FALSE(qThing::isStdThing(&other));
  EXPECT_FALSE(qThing::isStdThing(nullptr));
  EXPECT_EQ(qThing::findNext(reinterpret_cast<qThing*>(&other), nullptr), nullptr);
}

TEST(Error, TextFormats) {
  struct Case {
    char const* prefix;
    bool withSource, alwaysValue;
    long code;
    char const* expected;
  } const cases[] = {
      {nullptr, false, false, 0, "Module Not Found"},
      {nullptr, false, false, 5, "Module Not Found, value 5"},
      {"Oops", true, true, 0, "Oops\nsource\\qApp(97): \nModule Not Found, value 0"},
      {nullptr, true, false, 0, "source\\qApp(97): \nModule Not Found"},
  };
  // A code of 0 is left out unless alwaysValue is set, while 5 is always appended.
  for (auto const& c : cases) {
    qShellError e("Module Not Found", c.code, "source\\qApp", 97, false);
    EXPECT_EQ(e.errorText(c.prefix, c.withSource, c.alwaysValue), c.expected);
  }
}

TEST(Error, TypesAndLongMessages) {
  std::string longText(300, 'x');
  qAppError e(longText.c_str(), 0, nullptr, 0, true);
  EXPECT_EQ(e.getType(), qError::appError);
  EXPECT_TRUE(e.fatalError());
  // Of the 300 characters passed in, the first 127 are kept.
  EXPECT_EQ(std::string(e.getMessage()), std::string(127, 'x'));
  EXPECT_EQ(qShellError("m", 0, nullptr, 0, false).getType(), qError::shellError);
}

}  // namespace thing_test
