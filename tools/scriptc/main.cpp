// The machine script compiler: a script in the machine script language in,
// a compiled script (".qcb") that the game client loads out.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "scriptCompiler.h"
#include "scriptVerifier.h"
#include "toolUsage.h"

namespace {

constexpr char kUsage[] =
    "usage: scriptc [--version N] SOURCE SCRIPT\n"
    "  compiles the machine script SOURCE into the compiled script SCRIPT;\n"
    "  --version N writes N as the script's version (default 1)\n";

std::optional<std::string> readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (toolUsage::asksForHelp(argc, argv)) return toolUsage::showHelp(kUsage);
  char const* const options[] = {"--version", nullptr};
  if (toolUsage::hasUnknownOption(argc, argv, options)) return toolUsage::refuse(kUsage);
  scriptc::CompileOptions compileOptions;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    char* end = nullptr;
    unsigned long version = argc > 2 ? std::strtoul(argv[2], &end, 10) : 0;
    if (argc < 3 || *argv[2] == '\0' || *end != '\0' || version > 0xFFFFFFFFul) return toolUsage::refuse(kUsage);
    compileOptions.version = static_cast<uint32_t>(version);
    first = 3;
  }
  if (argc - first != 2) return toolUsage::refuse(kUsage);
  std::string sourcePath = argv[first], outputPath = argv[first + 1];
  auto source = readFile(sourcePath);
  if (!source) {
    std::fprintf(stderr, "scriptc: cannot open %s\n", sourcePath.c_str());
    return 1;
  }
  reelfaceNS::ScriptImage image;
  std::string error;
  if (!scriptc::compileScript(sourcePath, *source, readFile, compileOptions, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (auto fault = reelfaceNS::verifyScript(image)) {
    std::fprintf(stderr, "scriptc: %s: the compiled script would be refused: %s\n", sourcePath.c_str(), fault->c_str());
    return 1;
  }
  auto bytes = reelfaceNS::writeScriptImage(image);
  std::ofstream out(outputPath, std::ios::binary);
  out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "scriptc: cannot write %s\n", outputPath.c_str());
    return 1;
  }
  return 0;
}
