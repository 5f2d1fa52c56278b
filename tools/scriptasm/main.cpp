// The machine script tool: assembles the text form into a compiled script,
// prints a compiled script as text, and checks a compiled script the way
// the game client does before running it.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scriptAssembler.h"
#include "scriptVerifier.h"
#include "toolUsage.h"

using namespace reelfaceNS;

namespace {

// Turns script text into a compiled script and back, and tells whether a compiled script would be
// accepted. Each command loads its input whole into memory, passes it through a ScriptImage and
// then writes a file or prints a result. The helpers that read and write files report their own
// errors on stderr, so main only turns their false into exit code 1. Wrong arguments go to
// toolUsage::refuse instead.
constexpr char kUsage[] =
    "usage: scriptasm assemble [--unchecked] TEXT SCRIPT\n"
    "       scriptasm disassemble SCRIPT [TEXT]\n"
    "       scriptasm verify SCRIPT\n";

bool readFile(char const* path, std::string& bytes) {
  // Binary mode keeps the bytes as they are on disk; newline translation on some platforms would
  // corrupt a compiled script.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "scriptasm: cannot open %s\n", path);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool writeFile(char const* path, void const* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<char const*>(data), static_cast<std::streamsize>(size));
  if (!out) std::fprintf(stderr, "scriptasm: cannot write %s\n", path);
  return static_cast<bool>(out);
}

// Fills image only for a file that both opens and parses; on false the reason is already printed
// and image must not be used.
bool readScript(char const* path, ScriptImage& image) {
  std::string bytes;
  if (!readFile(path, bytes)) return false;
  std::string error;
  if (!parseScriptImage({reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size()}, image, error)) {
    std::fprintf(stderr, "scriptasm: %s: %s\n", path, error.c_str());
    return false;
  }
  return true;
}

// What a loaded script holds, for a person checking one.
std::string describeScript(ScriptImage const& image) {
  auto count = [](size_t n, char const* one, char const* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  // Entries without code are left out of the count, so three entries with one empty read as "2
  // functions".
  size_t functions = 0;
  for (auto const& function : image.functions) functions += function.code.empty() ? 0 : 1;
  // The result of globalBlockBytes is dereferenced untested, so call this only for an image that
  // has one; main does so after verifyScript found no fault. The argument area is part of that
  // block and is subtracted to leave the globals.
  std::string text = count(functions, "function", "functions") + ", " +
                     count(image.bindings.size(), "event binding", "event bindings") + ", " +
                     count(*globalBlockBytes(image) - kArgumentAreaBytes, "byte", "bytes") + " of globals";
  if (image.debugFlag) text += ", " + count(image.symbols.size(), "debug symbol", "debug symbols");
  if (image.version) text += ", version " + std::to_string(*image.version);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  char const* const options[] = {"--unchecked", nullptr};
  if (argc < 3 || toolUsage::hasUnknownOption(argc, argv, options)) return toolUsage::refuse(kUsage);
  for (int i = 1; i < argc; ++i)  // the option belongs right after "assemble"
    if (std::strcmp(argv[i], "--unchecked") == 0 && (i != 2 || std::strcmp(argv[1], "assemble") != 0))
      return toolUsage::refuse(kUsage);
  std::string command = argv[1];
  if (command == "assemble") {
    bool unchecked = argc > 2 && std::strcmp(argv[2], "--unchecked") == 0;
    // Program, command and two paths make 4; the option makes 5 and moves both paths one place on.
    if (argc != (unchecked ? 5 : 4)) return toolUsage::refuse(kUsage);
    char const* input = argv[unchecked ? 3 : 2];
    char const* output = argv[unchecked ? 4 : 3];
    std::string text, error;
    ScriptImage image;
    if (!readFile(input, text)) return 1;
    if (!assembleScript(text, image, error)) {
      std::fprintf(stderr, "%s: %s\n", input, error.c_str());
      return 1;
    }
    // The check runs with --unchecked too, but its fault is then ignored. Otherwise a fault
    // returns before writeFile, which leaves an existing output file untouched.
    if (auto fault = verifyScript(image); fault && !unchecked) {
      std::fprintf(stderr, "%s: the script would be refused: %s\n", input, fault->c_str());
      return 1;
    }
    auto bytes = writeScriptImage(image);
    return writeFile(output, bytes.data(), bytes.size()) ? 0 : 1;
  }
  if (command == "disassemble") {
    if (argc != 3 && argc != 4) return toolUsage::refuse(kUsage);
    ScriptImage image;
    // No verifyScript here, so a script that parses but would be refused can still be read as
    // text.
    if (!readScript(argv[2], image)) return 1;
    std::string text = disassembleScript(image);
    if (argc == 4) return writeFile(argv[3], text.data(), text.size()) ? 0 : 1;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (command == "verify") {
    if (argc != 3) return toolUsage::refuse(kUsage);
    ScriptImage image;
    if (!readScript(argv[2], image)) return 1;
    if (auto fault = verifyScript(image)) {
      // The verdict is this command's result and goes to stdout, while a file that cannot be read
      // or parsed is reported on stderr.
      std::printf("%s: refused: %s\n", argv[2], fault->c_str());
      return 1;
    }
    // The client runs the functions and passes over what follows them, but
    // a compiled script ends with its functions or its whole version
    // trailer: anything else is a file cut short or damaged.
    if (image.unreadBytes != 0) {
      std::printf("%s: damaged: the %u bytes after its last function are not a whole version trailer\n", argv[2],
                  unsigned(image.unreadBytes));
      return 1;
    }
    std::printf("%s: the client would load this script: %s\n", argv[2], describeScript(image).c_str());
    return 0;
  }
  return toolUsage::refuse(kUsage);
}
