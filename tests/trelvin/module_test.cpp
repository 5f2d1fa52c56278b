/*
 * Exercises the loading of plug-in modules by name, using a small module built for these tests,
 * with the framework and the test program treated as modules as well. A load either finds the
 * module already present and adds a reference or brings it in anew; each successful load is paired
 * with a release, and the last release unloads it. Modules stay listed process-wide while loaded,
 * so a case that forgot a release would disturb the counts and the fresh-start checks of others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_fixture.h"
#include "qFile.h"
#include "qModule.h"

namespace module_test {

using namespace qSh;

namespace {

using ModuleTest = AppTest;

// Calls the module's testEntry function and returns its result, or -1 when the module has no such
// entry. The module must still be loaded, since the function's code lives in it.
int callEntry(qModule* module) {
  auto entry = reinterpret_cast<int (*)()>(module->getEntryPoint("testEntry"));
  return entry ? entry() : -1;
}

// A framework object that notes its deletion.
class watched : public qThing {
 public:
  explicit watched(bool* deleted) : deleted_(deleted) {}
  ~watched() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

}  // namespace

TEST_F(ModuleTest, LoadingByNameCountsReferences) {
  qModule* module = qModule::load("testmodule");
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(module->getPlainName(), "testmodule");
  EXPECT_EQ(module->getModuleName(), "testmodule.so");
  // The different spelling must yield the same object, not a second copy, so the count rises to 2
  // and two releases are needed.
  EXPECT_EQ(qModule::load("TestModule"), module);  // names ignore case
  EXPECT_EQ(module->getRefCount(), 2);
  EXPECT_TRUE(qModule::exists("testmodule"));
  EXPECT_EQ(module->release(), 1);
  // release returns the references left. At 0 the pointer is dead, so the checks after this go by
  // name and through the list of modules.
  EXPECT_EQ(module->release(), 0);
  EXPECT_TRUE(qModule::exists("testmodule"));  // its file is still there
  for (qModule* m : qModule::myModules()) EXPECT_STRNE(m->getPlainName(), "testmodule");
}

TEST_F(ModuleTest, OnlyPlainNamesOfPresentModulesLoad) {
  // The size is compared again after the loop, to show that a refused name leaves no half-made
  // entry in the list.
  std::size_t before = qModule::myModules().size();
  for (char const* name : {"testmodule.so", "testmodule.dll", "../bin/testmodule", "/tmp/testmodule",
                           "sub/testmodule", "test.module", "", "nosuchmodule"}) {
    EXPECT_EQ(qModule::load(name), nullptr) << name;
    EXPECT_FALSE(qModule::exists(name)) << name;
  }
  EXPECT_EQ(qModule::myModules().size(), before);
}

TEST_F(ModuleTest, AModuleLoadedAgainStartsFresh) {
  qModule* module = qModule::load("testmodule");
  ASSERT_NE(module, nullptr);
  // testEntry counts its own calls in the module's data, so 1 and then 2 show state kept while
  // loaded. Getting 1 again after the reload shows that the module was really unloaded and not
  // just found again.
  EXPECT_EQ(callEntry(module), 1);
  EXPECT_EQ(callEntry(module), 2);
  bool deleted = false;
  (new watched(&deleted))->setKey(module);
  reinterpret_cast<void (*)()>(module->getEntryPoint("testCleanup"))();
  // The watched object is not deleted by the test: setKey tied it to the module, and the release
  // that reaches 0 destroys it. The flag is a local of the test, so the object must be gone before
  // the test returns.
  EXPECT_EQ(module->release(), 0);
  EXPECT_TRUE(deleted);  // objects keyed to the module go with it

  qModule* again = qModule::load("testmodule");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getRefCount(), 1);
  EXPECT_EQ(callEntry(again), 1);
  again->release();
}

TEST_F(ModuleTest, EntryPointsAreTheModulesOwn) {
  qModule* module = qModule::load("testmodule");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module->getEntryPoint("testEntry"), nullptr);
  EXPECT_EQ(module->getEntryPoint("noSuchEntry"), nullptr);
  // A plain symbol lookup on a library handle also searches the libraries it depends on and would
  // find malloc there. The module has to answer for its own symbols alone.
  EXPECT_EQ(module->getEntryPoint("malloc"), nullptr);  // a dependency's, not the module's
  module->release();
}

TEST_F(ModuleTest, ResourcesAndVersionAreCompiledIn) {
  qModule* module = qModule::load("testmodule");
  ASSERT_NE(module, nullptr);
  std::unique_ptr<qIMemFile> archive(module->loadResource(qModule::resSuitcase, 31));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->getLength(), 8u);
  char signature[4];
  archive->readBytes(signature, 4);
  EXPECT_EQ(std::string(signature, 4), "SuIt");
  // A resource is found by type and number together: 31 exists as a suitcase but not as a dialog,
  // and suitcase 32 does not exist. A miss gives null, while a missing string gives an empty one.
  EXPECT_EQ(module->loadResource(qModule::resSuitcase, 32), nullptr);
  EXPECT_EQ(module->loadResource(qModule::resDialog, 31), nullptr);
  // A second table, made by the build from a file.
  std::unique_ptr<qIMemFile> dialog(module->loadResource(qModule::resDialog, 12));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->readLine(), "a dialog layout compiled in from a file");
  EXPECT_EQ(module->loadString(7), "hello from the test module");
  EXPECT_EQ(module->loadString(8), "");
  qModule::qVersion version = module->getVersion();
  EXPECT_EQ(version.major, 1);
  EXPECT_EQ(version.minor, 2);
  EXPECT_EQ(version.third, 3);
  module->release();
}

TEST_F(ModuleTest, TheFrameworkAndTheProgramAreModulesToo) {
  qModule* framework = app().getqShell();
  ASSERT_NE(framework, nullptr);
  EXPECT_STREQ(framework->getPlainName(), "trelvin");
  // Loading the framework by name yields the object already in use and adds a reference, which the
  // release below gives back.
  EXPECT_EQ(qModule::load("trelvin"), framework);
  framework->release();

  qModule* program = app().getAppModule();
  EXPECT_EQ(app().getAppName(), "trelvin_tests");
  // getModuleDirectory hands over a new object that the caller must delete, so the folders
  // themselves are compared and not the pointers.
  std::unique_ptr<qDir> folder(program->getModuleDirectory());
  std::unique_ptr<qDir> frameworkFolder(framework->getModuleDirectory());
  EXPECT_EQ(*folder, *frameworkFolder);  // one output folder for everything
  EXPECT_EQ(program->getVersion().major, 0);
}

}  // namespace module_test
