#pragma once
// The factory table of a family of model classes templated on their id:
// each id beside the function that builds its class.

#include <array>
#include <cstdint>
#include <new>
#include <span>

#include "SlotsMachine.h"

namespace reelhostNS {

struct ModelMaker {
  uint32_t id;
  SlotsMachine* (*make)();
};

template <template <uint32_t> class Model, uint32_t Id>
SlotsMachine* makeModel() {
  return new (std::nothrow) Model<Id>;
}

template <template <uint32_t> class Model, uint32_t... Ids>
constexpr std::array<ModelMaker, sizeof...(Ids)> modelMakers() {
  return {{{Ids, makeModel<Model, Ids>}...}};
}

// A new model of the id, or nothing when the table does not hold it.
inline SlotsMachine* makeModelOf(std::span<const ModelMaker> makers, uint32_t id) {
  for (const ModelMaker& m : makers)
    if (m.id == id) return m.make();
  return nullptr;
}

}  // namespace reelhostNS
