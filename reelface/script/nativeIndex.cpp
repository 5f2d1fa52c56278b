#include "nativeIndex.h"

#include <array>

namespace reelfaceNS {

namespace {

struct NamedNative {
  NativeId id;
  std::string_view name;
};

constexpr NativeId runtime(RuntimeNative native) { return {NativeTable::Runtime, static_cast<uint32_t>(native)}; }
constexpr NativeId client(ClientNative native) { return {NativeTable::Client, static_cast<uint32_t>(native)}; }

constexpr std::array kNames = {
    NamedNative{runtime(RuntimeNative::Trace), "rtTrace"},
    NamedNative{runtime(RuntimeNative::Sleep), "rtSleep"},
    NamedNative{runtime(RuntimeNative::KillOthers), "rtKillOthers"},
    NamedNative{runtime(RuntimeNative::MemCopy), "rtMemCopy"},
    NamedNative{runtime(RuntimeNative::MemCompare), "rtMemCompare"},
    NamedNative{runtime(RuntimeNative::MemFill), "rtMemFill"},
    NamedNative{runtime(RuntimeNative::StrCopy), "rtStrCopy"},
    NamedNative{runtime(RuntimeNative::StrAppend), "rtStrAppend"},
    NamedNative{runtime(RuntimeNative::StrCompare), "rtStrCompare"},
    NamedNative{runtime(RuntimeNative::StrLength), "rtStrLength"},
    NamedNative{runtime(RuntimeNative::TraceFormat), "rtTraceFormat"},
    NamedNative{runtime(RuntimeNative::SeedRandom), "rtSeedRandom"},
    NamedNative{runtime(RuntimeNative::Random), "rtRandom"},
    NamedNative{runtime(RuntimeNative::Assert), "rtAssert"},
    NamedNative{runtime(RuntimeNative::System), "rtSystem"},
    NamedNative{runtime(RuntimeNative::TraceFormatLength), "rtTraceFormatLength"},
    NamedNative{runtime(RuntimeNative::Format), "rtFormat"},
    NamedNative{runtime(RuntimeNative::FileExists), "rtFileExists"},
    NamedNative{runtime(RuntimeNative::FileRemove), "rtFileRemove"},
    NamedNative{client(ClientNative::BindMachineVariables), "bindMachineVariables"},
};

}  // namespace

std::string_view nativeName(NativeId native) {
  for (auto const& named : kNames)
    if (named.id.table == native.table && named.id.index == native.index) return named.name;
  return {};
}

std::optional<NativeId> nativeByName(std::string_view name) {
  for (auto const& named : kNames)
    if (named.name == name) return named.id;
  return std::nullopt;
}

}  // namespace reelfaceNS
