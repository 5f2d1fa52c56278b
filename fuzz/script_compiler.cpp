// Machine script sources are text a person writes, but the compiler must
// still answer any text with a script or an error naming its place: never
// a crash, a hang or a compiled script the client would refuse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scriptAssembler.h"
#include "scriptCompiler.h"
#include "scriptVerifier.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string source(reinterpret_cast<char const*>(data), size);
  // Includes resolve to one small library, so the fuzzer reaches them too.
  auto reader = [](std::string const& path) -> std::optional<std::string> {
    if (path == "lib.qs") return std::string("const LIB = 3; var shared[4]; function helper(a) { return a * LIB; }");
    return std::nullopt;
  };
  reelfaceNS::ScriptImage image;
  std::string error;
  if (!scriptc::compileScript("fuzz.qs", source, reader, {}, image, error)) {
    if (error.rfind("fuzz.qs:", 0) != 0 && error.rfind("lib.qs:", 0) != 0) std::abort();
    return 0;
  }
  if (reelfaceNS::verifyScript(image)) std::abort();
  reelfaceNS::disassembleScript(image);
  return 0;
}
