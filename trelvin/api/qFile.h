#pragma once
// Files and byte streams. Every byte the framework reads or writes goes
// through qDataInput or qDataOutput. Words and longs are 16-bit and 32-bit
// little-endian values, whatever the host, so files written here match the
// files of the original platform byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "qFileSystem.h"

namespace qSh {

class sysFile;

// A file entry; the stream classes below open it.
class qFile : public qFSEntry {
 public:
  enum qSeekPos { seekStart = 0, seekCurrent = 1, seekEnd = 2 };
  // Flags for writing: 0 creates or empties; append opens or creates and
  // positions at the end (and wins over createNew); createNew fails when the
  // file exists.
  enum qOutputFlags { outCreate = 0, outAppend = 1, outCreateNew = 2 };
  enum access { readAccess = 1, writeAccess = 2, readWriteAccess = 3 };

  explicit qFile(char const* path);
  qFile(qFSEntry const& base, char const* path);
  qFile(qFile const& other);
  ~qFile() override;

  bool isFile() const override { return true; }
  bool isDir() const override { return false; }

  // Closes the file when open and deletes it from the disk.
  bool remove();
  // Moves the file to the name in the same directory; this entry keeps its path.
  bool rename(char const* newName);
  // Writes the whole file so that a crash leaves the old or the new content,
  // never a mix: the bytes go to a temporary file of a name of its own
  // beside it (temporaryNameFor), which is flushed and renamed over this
  // one, keeping its permissions; the folder is synced after the rename.
  // The directory is created when missing.
  bool replaceContents(void const* data, uint32_t size);

  // Temporary names are the file's name, ".tmp" and six random letters or
  // digits, so that a program can find and remove what a crash left.
  static constexpr char temporarySuffix[] = ".tmp";
  static constexpr std::size_t temporaryLetters = 6;
  static std::string temporaryNameFor(char const* name);
  static bool isTemporaryNameFor(std::string_view candidate, std::string_view name);
  // Deletes the temporaries of this file's name in its folder: what a
  // program killed while it replaced the file left.
  void removeLeftTemporaries() const;

  static std::string getFileType(char const* name);

 protected:
  bool open(access kind, bool unused, qOutputFlags flags);
  bool close();

  sysFile* file_ = nullptr;
};

class qDataInput {
 public:
  virtual ~qDataInput() = default;
  // Counts are in items; the results are the numbers of whole items read.
  virtual int readBytes(void* buffer, int count) = 0;
  virtual int readWords(uint16_t* buffer, int count) = 0;
  virtual int readLongs(uint32_t* buffer, int count) = 0;
  virtual std::string readLine() = 0;
  virtual long getCurrentPosition() = 0;
  virtual bool seek(long distance, qFile::qSeekPos origin) = 0;
  virtual bool atEOF() = 0;
  virtual qDir const* getBasePath() const = 0;
  // True when an error happened since the last call; the call clears it.
  virtual bool hadError() = 0;
};

class qDataOutput {
 public:
  virtual ~qDataOutput() = default;
  virtual int writeBytes(void const* data, int count) = 0;
  virtual int writeWords(uint16_t const* data, int count) = 0;
  virtual int writeLongs(uint32_t const* data, int count) = 0;
  virtual bool writeLine(char const* text) = 0;
  virtual long getCurrentPosition() = 0;
  virtual bool seek(long distance, qFile::qSeekPos origin) = 0;
  virtual bool hadError() = 0;
  virtual qDir const* getBasePath() const = 0;
};

class qInputFile : public qFile, public qDataInput {
 public:
  // A relative name is looked for along the application's search path.
  // Throws qShellError "Open failed for file <path>" when it cannot open.
  qInputFile(char const* name, bool unused = false);
  qInputFile(qFSEntry const& base, char const* name, bool unused = false);
  qInputFile(qFile const& file, bool unused = false);

  int readBytes(void* buffer, int count) override;
  int readWords(uint16_t* buffer, int count) override;
  int readLongs(uint32_t* buffer, int count) override;
  std::string readLine() override;
  long getCurrentPosition() override;
  bool seek(long distance, qFile::qSeekPos origin) override;
  bool atEOF() override;
  qDir const* getBasePath() const override { return getParent(); }
  bool hadError() override;
  uint32_t getFileSize();

 private:
  explicit qInputFile(std::string const& path);
  void openOrThrow(unsigned long line);
};

class qOutputFile : public qFile, public qDataOutput {
 public:
  // A relative name is written into the preference directory; when the file
  // is not there yet but lies in another search directory, that copy is
  // taken over first. Throws qShellError "Open failed for file <path>".
  qOutputFile(char const* name, bool unused = false, qOutputFlags flags = outCreate);
  qOutputFile(qFSEntry const& base, char const* name, bool unused = false,
              qOutputFlags flags = outCreate);

  int writeBytes(void const* data, int count) override;
  int writeWords(uint16_t const* data, int count) override;
  int writeLongs(uint32_t const* data, int count) override;
  // Writes the text and CR LF.
  bool writeLine(char const* text) override;
  long getCurrentPosition() override;
  bool seek(long distance, qFile::qSeekPos origin) override;
  bool hadError() override;
  qDir const* getBasePath() const override { return getParent(); }
  // Writes the system's buffers through to the disk.
  bool flush();

 private:
  void openOrThrow(qOutputFlags flags, unsigned long line);
};

// Reads from a block of memory.
class qIMemFile : public qThing, public qDataInput {
 public:
  // When owns is set the block came from qMemory and is freed with the stream.
  qIMemFile(void const* data, unsigned long length, bool owns);
  ~qIMemFile() override;

  int readBytes(void* buffer, int count) override;
  int readWords(uint16_t* buffer, int count) override;
  int readLongs(uint32_t* buffer, int count) override;
  // Up to the first CR or LF; then one CR LF, lone CR or lone LF is skipped.
  std::string readLine() override;
  long getCurrentPosition() override;
  bool seek(long distance, qFile::qSeekPos origin) override;
  bool atEOF() override { return pos_ >= end_; }
  qDir const* getBasePath() const override;
  bool hadError() override { return false; }

  unsigned long getLength() const { return static_cast<unsigned long>(end_ - start_); }
  unsigned long getRemLength() const { return static_cast<unsigned long>(end_ - pos_); }
  unsigned char const* getDataPtr() const { return pos_; }
  unsigned char const* getEODPtr() const { return end_; }
  // Hands an owned block over and leaves the stream empty; a stream that
  // does not own its block hands over nothing.
  void getData(unsigned char*& data, long& length);

 private:
  unsigned char const* start_;
  unsigned char const* pos_;
  unsigned char const* end_;
  bool owns_;
};

// Writes into a block of memory that grows in steps of 4096 bytes.
class qOMemFile : public qThing, public qDataOutput {
 public:
  qOMemFile();
  ~qOMemFile() override;

  // A write that cannot get memory writes nothing, returns 0 and is
  // reported by hadError.
  int writeBytes(void const* data, int count) override;
  int writeWords(uint16_t const* data, int count) override;
  int writeLongs(uint32_t const* data, int count) override;
  // Writes the text and the system's line end.
  bool writeLine(char const* text) override;
  long getCurrentPosition() override { return static_cast<long>(pos_); }
  bool seek(long distance, qFile::qSeekPos origin) override;
  bool hadError() override;
  qDir const* getBasePath() const override;

  unsigned long getDataLen() const { return static_cast<unsigned long>(written_); }
  // The block, still owned by the stream.
  unsigned char* getData() const { return block_; }
  // Hands the block and its written length over; the stream forgets it.
  void getData(unsigned char*& data, long& length);
  bool atEOF() const { return pos_ >= capacity_; }

 private:
  bool reserve(std::size_t needed);

  unsigned char* block_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t written_ = 0;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

}  // namespace qSh
