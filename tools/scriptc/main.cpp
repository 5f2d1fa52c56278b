// The machine script compiler: a script in the machine script language in,
// a compiled script (".qcb") that the game client loads out.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scriptCompiler.h"
#include "scriptVerifier.h"
#include "toolUsage.h"

namespace {

constexpr char kUsage[] =
    "usage: scriptc [--version N] [-D NAME=VALUE]... SOURCE SCRIPT\n"
    "  compiles the machine script SOURCE into the compiled script SCRIPT;\n"
    "  --version N writes N as the script's version (default 1);\n"
    "  -D NAME=VALUE defines the constant NAME, as a machine's own source does\n"
    "  for its family's script (MACHINE_ID, LINE_BETS)\n";

// The options and the two paths; none when the command line is not understood.
struct CommandLine {
  scriptc::CompileOptions options;
  std::vector<std::string> paths;
};

// Options and paths may come in any order, and anything that is not a known option counts as a
// path. A bad value, a missing value or a number of paths other than two gives none.
std::optional<CommandLine> readCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool takesValue = arg == "--version" || arg == "-D";
    // For an option with a value this steps on to the value, and fails if the option was the last
    // argument.
    if (takesValue && ++i == argc) return std::nullopt;
    if (arg == "--version") {
      char* end = nullptr;
      unsigned long version = std::strtoul(argv[i], &end, 10);
      // end must reach the terminator, so "3x" is refused. The empty string needs its own test
      // because strtoul would return 0 with end already there.
      if (*argv[i] == '\0' || *end != '\0' || version > 0xFFFFFFFFul) return std::nullopt;
      line.options.version = static_cast<uint32_t>(version);
    } else if (arg == "-D") {
      auto definition = scriptc::parseDefinition(argv[i]);
      if (!definition) return std::nullopt;
      line.options.definitions.push_back(*definition);
    } else {
      line.paths.emplace_back(arg);
    }
  }
  if (line.paths.size() != 2) return std::nullopt;
  return line;
}

// Binary mode keeps the bytes as they are in the file. None means that the file could not be
// opened.
std::optional<std::string> readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Unknown options are refused before the command line is read, as readCommandLine would take them
// for paths.
int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  char const* const options[] = {"--version", "-D", nullptr};
  if (toolUsage::hasUnknownOption(argc, argv, options)) return toolUsage::refuse(kUsage);
  std::optional<CommandLine> line = readCommandLine(argc, argv);
  if (!line) return toolUsage::refuse(kUsage);
  std::string const& sourcePath = line->paths[0];
  std::string const& outputPath = line->paths[1];
  auto source = readFile(sourcePath);
  if (!source) {
    std::fprintf(stderr, "scriptc: cannot open %s\n", sourcePath.c_str());
    return 1;
  }
  reelfaceNS::ScriptImage image;
  std::string error;
  // The compiler is handed readFile as well, so files it reads through it are treated like the
  // main source.
  if (!scriptc::compileScript(sourcePath, *source, readFile, line->options, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Checked before the output is opened, so a refused script leaves an existing output file as it
  // was.
  if (auto fault = reelfaceNS::verifyScript(image)) {
    std::fprintf(stderr, "scriptc: %s: the compiled script would be refused: %s\n", sourcePath.c_str(), fault->c_str());
    return 1;
  }
  auto bytes = reelfaceNS::writeScriptImage(image);
  std::ofstream out(outputPath, std::ios::binary);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open already puts the stream in its error state and makes the write do nothing, so
  // this test reports that case too.
  if (!out) {
    std::fprintf(stderr, "scriptc: cannot write %s\n", outputPath.c_str());
    return 1;
  }
  return 0;
}
