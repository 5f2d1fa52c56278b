#pragma once
// The platform file under qInputFile and qOutputFile.

#include <cstdint>
#include <string>

#include "qFile.h"

namespace qSh {

class sysFile {
 public:
  virtual ~sysFile() = default;

  // Opens the native path; throws qShellError "File Access Error" with the
  // system's error code when it cannot. Readers share a file with other
  // readers; a writer holds it alone.
  static sysFile* open(qFile::access kind, char const* nativePath, qFile::qOutputFlags flags);

  virtual bool close() = 0;
  virtual int readBytes(void* buffer, int count) = 0;
  virtual int readWords(uint16_t* buffer, int count) = 0;
  virtual int readLongs(uint32_t* buffer, int count) = 0;
  virtual int writeBytes(void const* data, int count) = 0;
  virtual int writeWords(uint16_t const* data, int count) = 0;
  virtual int writeLongs(uint32_t const* data, int count) = 0;
  virtual long getCurrentPosition() = 0;
  virtual bool seek(long distance, qFile::qSeekPos origin) = 0;
  virtual std::string readLine() = 0;
  virtual bool writeLine(char const* text) = 0;
  virtual bool atEOF() = 0;
  virtual uint32_t getFileSize() = 0;
  virtual bool hadError() = 0;
  virtual bool flush() = 0;
};

}  // namespace qSh
