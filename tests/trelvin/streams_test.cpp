/*
 * Checks how the qSh streams read, write, seek, open and replace, in memory and on disk. The
 * memory tests need no application object and work on plain arrays; the file tests run on AppTest,
 * fill its prefs() and support() folders with writeTestFile, and then open bare names through the
 * library. What reached the disk is compared byte for byte through readTestFile. Where a
 * qInputFile reads back what a qOutputFile wrote, the writer sits in an inner block, because an
 * open writer shuts out readers of the same file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app_fixture.h"
#include "file_helpers.h"
#include "qError.h"
#include "qFile.h"

namespace streams_test {

using namespace qSh;
namespace fs = std::filesystem;

namespace {

using StreamTest = AppTest;

// The stream that make() builds dies inside it, so a successful open leaves nothing held. Success
// gives "no error", which turns an open that should have failed into a readable mismatch.
std::string openFailure(auto make) {
  try {
    make();
  } catch (qShellError const& error) {
    return error.getMessage();
  }
  return "no error";
}

}  // namespace

TEST(MemoryStreams, ItemsAreLittleEndianWholeItems) {
  unsigned char const bytes[] = {0x44, 0x33, 0x22, 0x11, 0x02, 0x01, 0xAA, 0xBB, 0xCC};
  // The last argument is false because the array lives on the stack: the stream must not free it.
  qIMemFile in(bytes, sizeof bytes, false);
  uint32_t value = 0;
  EXPECT_EQ(in.readLongs(&value, 1), 1);
  EXPECT_EQ(value, 0x11223344u);
  uint16_t words[3] = {};
  // Three words are asked for, but 9 - 4 = 5 bytes remain: two whole words are read and one byte
  // stays.
  EXPECT_EQ(in.readWords(words, 3), 2);  // five bytes left
  EXPECT_EQ(words[0], 0x0102);
  EXPECT_EQ(in.getRemLength(), 1u);
  // One byte cannot make a long, so the count is 0 and the position does not move.
  EXPECT_EQ(in.readLongs(&value, 1), 0);
  EXPECT_EQ(in.getRemLength(), 1u);

  qOMemFile out;
  uint32_t const longs[] = {0x11223344, 0xFFFFFFFF};
  uint16_t const shorts[] = {0x0102};
  EXPECT_EQ(out.writeLongs(longs, 2), 2);
  EXPECT_EQ(out.writeWords(shorts, 1), 1);
  ASSERT_EQ(out.getDataLen(), 10u);
  unsigned char const expected[] = {0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(out.getData(), expected, sizeof expected), 0);
}

TEST(MemoryStreams, SeekingStaysInsideTheData) {
  unsigned char const bytes[] = {1, 2, 3};
  qIMemFile in(bytes, sizeof bytes, false);
  EXPECT_TRUE(in.seek(1, qFile::seekStart));
  EXPECT_FALSE(in.seek(-1, qFile::seekStart));
  // Position 3, just past the last byte, is allowed and 4 is not. A refused seek leaves the
  // position where the last good one put it, here 1.
  EXPECT_FALSE(in.seek(4, qFile::seekStart));
  EXPECT_EQ(in.getCurrentPosition(), 1);
  EXPECT_TRUE(in.seek(0, qFile::seekEnd));
  EXPECT_TRUE(in.atEOF());

  qOMemFile out;
  // Unlike the reading stream, a writing stream may seek past what it holds; it makes room and the
  // gap becomes data.
  EXPECT_TRUE(out.seek(100, qFile::seekStart));
  EXPECT_NE(out.getData(), nullptr);
  EXPECT_FALSE(out.atEOF());  // 4096 bytes of room
  EXPECT_EQ(out.writeBytes("abcd", 4), 4);
  EXPECT_EQ(out.getDataLen(), 104u);
  EXPECT_EQ(out.getData()[0], 0);  // the skipped bytes are zeros
  EXPECT_FALSE(out.seek(-1, qFile::seekStart));
}

TEST(MemoryStreams, AFailedAllocationIsReported) {
  qOMemFile out;
  EXPECT_FALSE(out.hadError());
  // The position fits a long, but no such block can be allocated. The seek fails and leaves an
  // error waiting for hadError().
  EXPECT_FALSE(out.seek(LONG_MAX - 10, qFile::seekStart));
  EXPECT_TRUE(out.hadError());
  EXPECT_FALSE(out.hadError());  // reading the error clears it
}

TEST(MemoryStreams, OwnedBlocksAreHandedOver) {
  qOMemFile out;
  out.writeBytes("xyz", 3);
  unsigned char* block = nullptr;
  long length = 0;
  // This overload gives the block away: the stream is empty afterwards and the caller has to see
  // that it is freed.
  out.getData(block, length);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(out.getDataLen(), 0u);
  qIMemFile in(block, 3, true);  // frees the block when it goes
  unsigned char* again = nullptr;
  // Taking the block back ends the ownership that the true argument gave this stream, so its
  // destructor must leave the block alone. Otherwise the block would be freed twice, since owner
  // below frees it as well.
  in.getData(again, length);
  EXPECT_EQ(again, block);
  EXPECT_EQ(in.getLength(), 0u);
  qIMemFile owner(again, 3, true);
}

TEST_F(StreamTest, LineEndsThroughFilesAndMemory) {
  // Covers LF CR, CR LF, a lone CR, and a last line with no line end at all.
  std::string const text = "one\n\rtwo\r\nthree\rfour";
  writeTestFile(prefs() / "lines.txt", text);
  qInputFile file("lines.txt");
  for (char const* line : {"one", "two", "three", "four"}) EXPECT_EQ(file.readLine(), line);
  EXPECT_EQ(file.readLine(), "");
  EXPECT_TRUE(file.atEOF());

  // LF CR is two line ends in memory.
  qIMemFile memory(text.data(), text.size(), false);
  // LF ends "one" and the CR after it ends an empty line; CR LF after "two" is still a single line
  // end.
  for (char const* line : {"one", "", "two", "three", "four"}) EXPECT_EQ(memory.readLine(), line);
  EXPECT_EQ(memory.readLine(), "");
  EXPECT_TRUE(memory.atEOF());
}

TEST_F(StreamTest, LongLinesAreReadWhole) {
  std::string longLine(1000, 'x');
  writeTestFile(prefs() / "long.txt", longLine + "\r\nnext");
  qInputFile file("long.txt");
  EXPECT_EQ(file.readLine(), longLine);
  EXPECT_EQ(file.readLine(), "next");
}

TEST_F(StreamTest, FilesHoldLittleEndianItems) {
  {
    // The writer must be gone before the file is opened for reading below.
    qOutputFile out("items.bin");
    uint32_t const longs[] = {0x11223344};
    uint16_t const words[] = {0xA1B2};
    EXPECT_EQ(out.writeLongs(longs, 1), 1);
    EXPECT_EQ(out.writeWords(words, 1), 1);
    EXPECT_TRUE(out.writeLine("end"));
  }
  // The literal is split because the "e" of "end" would otherwise be taken as another hex digit of
  // \xA1. The length is 4 + 2 + 3 letters + CR LF = 11.
  EXPECT_EQ(readTestFile(prefs() / "items.bin"), std::string("\x44\x33\x22\x11\xB2\xA1" "end\r\n", 11));
  qInputFile in("items.bin");
  EXPECT_EQ(in.getFileSize(), 11u);
  uint32_t value = 0;
  uint16_t word = 0;
  EXPECT_EQ(in.readLongs(&value, 1), 1);
  EXPECT_EQ(in.readWords(&word, 1), 1);
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_EQ(word, 0xA1B2);
  EXPECT_EQ(in.getCurrentPosition(), 6);
  uint32_t rest[2];
  // Unlike the memory stream, which keeps its odd byte unread, the file stands at its end after
  // this short read.
  EXPECT_EQ(in.readLongs(rest, 2), 1);  // five bytes left: one whole item
  EXPECT_TRUE(in.atEOF());
}

TEST_F(StreamTest, RelativeNamesAreReadAlongTheSearchPath) {
  writeTestFile(fs::path(app().getAppDir().getFullPath()) / "shared-test-name.txt", "app");
  writeTestFile(support() / "shared-test-name.txt", "support copy");
  qInputFile found("shared-test-name.txt");
  // With the name in both folders, the support copy wins over the one in the application folder.
  EXPECT_EQ(found.readLine(), "support copy");
  fs::remove(fs::path(app().getAppDir().getFullPath()) / "shared-test-name.txt");

  // For a name found nowhere, the message carries the path in the application folder.
  EXPECT_EQ(openFailure([] { qInputFile missing("missing.txt"); }),
            "Open failed for file " + std::string(app().getAppDir().getFullPath()) + "/missing.txt");
}

TEST_F(StreamTest, AnOutputFileTakesOverACopyFromTheSearchPath) {
  writeTestFile(support() / "seeded.pref", "shipped\r\n");
  {
    // The file exists only in support() at this point. Opening it for append first brings its
    // content into prefs(), so the new line follows the shipped one and the support copy stays as
    // it was.
    qOutputFile out("seeded.pref", false, qFile::outAppend);
    out.writeLine("mine");
  }
  EXPECT_EQ(readTestFile(prefs() / "seeded.pref"), "shipped\r\nmine\r\n");
  EXPECT_EQ(readTestFile(support() / "seeded.pref"), "shipped\r\n");
  {
    // Without outAppend the file is emptied on opening, even if nothing is written.
    qOutputFile emptied("seeded.pref");
  }
  EXPECT_EQ(readTestFile(prefs() / "seeded.pref"), "");
}

TEST_F(StreamTest, OpenFlagsAndSharing) {
  writeTestFile(prefs() / "held.txt", "x");
  std::string const expected = "Open failed for file " + (prefs() / "held.txt").string();
  EXPECT_EQ(openFailure([] { qOutputFile out("held.txt", false, qFile::outCreateNew); }), expected);
  // Stays open to the end of the test; both refusals below depend on it.
  qOutputFile writer("held.txt", false, qFile::outAppend);
  // A second writer, or a reader, of a file being written is refused.
  EXPECT_EQ(openFailure([] { qOutputFile second("held.txt", false, qFile::outAppend); }), expected);
  EXPECT_EQ(openFailure([] { qInputFile reader("held.txt"); }), expected);
  EXPECT_EQ(readTestFile(prefs() / "held.txt"), "x");  // the refused writer emptied nothing
}

TEST_F(StreamTest, FilesAreRenamedRemovedAndReplaced) {
  writeTestFile(prefs() / "old.txt", "content");
  qFile old("old.txt");
  EXPECT_TRUE(old.rename("new.txt"));
  // The object keeps its old name after the rename, so exists() now looks for a file that is gone,
  // and the new name needs an object of its own.
  EXPECT_STREQ(old.getName(), "old.txt");
  EXPECT_FALSE(old.exists());
  qFile renamed("new.txt");
  EXPECT_TRUE(renamed.exists());

  // The replacement keeps the file's permissions, and its temporary file
  // has a name of its own: something lying at a fixed name is no obstacle.
  std::string const bytes = "replaced";
  fs::permissions(prefs() / "new.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(prefs() / "new.txt.tmp");
  EXPECT_TRUE(renamed.replaceContents(bytes.data(), bytes.size()));
  EXPECT_EQ(readTestFile(prefs() / "new.txt"), "replaced");
  EXPECT_EQ(fs::status(prefs() / "new.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // The folder new.txt.tmp is still here and passes this check, because it lacks the six
  // characters of a real temporary name.
  for (auto const& entry : fs::directory_iterator(prefs()))
    EXPECT_FALSE(qFile::isTemporaryNameFor(entry.path().filename().string(), "new.txt")) << entry.path();
  fs::remove(prefs() / "new.txt.tmp");
  EXPECT_TRUE(renamed.remove());
  EXPECT_FALSE(renamed.exists());

  // A folder in the way: the replacement fails and leaves no temporary file.
  fs::create_directories(prefs() / "blocked");
  EXPECT_FALSE(qFile("blocked").replaceContents(bytes.data(), bytes.size()));
  for (auto const& entry : fs::directory_iterator(prefs()))
    EXPECT_FALSE(qFile::isTemporaryNameFor(entry.path().filename().string(), "blocked")) << entry.path();
}

TEST(TemporaryNames, AreTheNameTmpAndSixLettersOrDigits) {
  std::string made = qFile::temporaryNameFor("vantrelslots.db");
  EXPECT_TRUE(qFile::isTemporaryNameFor(made, "vantrelslots.db")) << made;
  EXPECT_NE(made, qFile::temporaryNameFor("vantrelslots.db"));
  // In turn: the name itself, no six characters, capitals, only five characters, another suffix,
  // and a well-formed name that belongs to another file.
  for (char const* other : {"vantrelslots.db", "vantrelslots.db.tmp", "vantrelslots.db.tmpABCDEF",
                            "vantrelslots.db.tmpabcde", "vantrelslots.db.bak", "csljp.dat.tmpabcdef"})
    EXPECT_FALSE(qFile::isTemporaryNameFor(other, "vantrelslots.db")) << other;
}

}  // namespace streams_test
