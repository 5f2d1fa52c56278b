#pragma once
// The classic three-reel models, ids 1001-1050, and their re-skins,
// 8101-8110 and 9001-9006. Every model is its own class mchN<id>, derived
// from SlotsMachine; the classes differ only in their data (strips,
// forced-outcome table, bet limits, presentation) and in the pay-rule body
// that evaluate runs.

#include <cstdint>

#include "SlotsMachine.h"
#include "groupOnePays.h"
#include "groupOneTable.h"

namespace reelhostNS {

namespace groupOne {

// Fills a machine's fields from the model table.
void setUpModel(SlotsMachine& machine, const ModelEntry& model);
// The visible symbols of a record's stops.
Window windowOf(const SlotsMachine& machine, const SpinRecord& record);
// Runs the body on the record and writes totalWin and topAwardHit.
void evaluateRecord(const SlotsMachine& machine, PayBody body, const SpinRecord& record);
MachineLayout* buildModelLayout(const SlotsMachine& machine, const ModelEntry& model);
// True when a reel may show this start stop when the machine first appears
// (some models avoid a moving symbol next to the line or a symbol on it).
bool acceptableStartStop(const SlotsMachine& machine, int reel, int stop);

}  // namespace groupOne

template <uint32_t Id>
class GroupOneModel final : public SlotsMachine {
 public:
  GroupOneModel() {
    groupOne::setUpModel(*this, model());
    countWinCategories();
  }

  MachineLayout* buildLayout(uint32_t /*cachedLayoutVersion*/) override {
    return groupOne::buildModelLayout(*this, model());
  }

  void evaluate(const SpinRecord* record) override {
    static const groupOne::PayBody body = groupOne::payBodyFor(Id);
    groupOne::evaluateRecord(*this, body, *record);
  }

 private:
  static const groupOne::ModelEntry& model() {
    static const groupOne::ModelEntry& entry = *groupOne::findModel(Id);
    return entry;
  }
};

using mchN1001 = GroupOneModel<1001>;
using mchN1002 = GroupOneModel<1002>;
using mchN1003 = GroupOneModel<1003>;
using mchN1004 = GroupOneModel<1004>;
using mchN1005 = GroupOneModel<1005>;
using mchN1006 = GroupOneModel<1006>;
using mchN1007 = GroupOneModel<1007>;
using mchN1008 = GroupOneModel<1008>;
using mchN1009 = GroupOneModel<1009>;
using mchN1010 = GroupOneModel<1010>;
using mchN1011 = GroupOneModel<1011>;
using mchN1012 = GroupOneModel<1012>;
using mchN1013 = GroupOneModel<1013>;
using mchN1014 = GroupOneModel<1014>;
using mchN1015 = GroupOneModel<1015>;
using mchN1016 = GroupOneModel<1016>;
using mchN1017 = GroupOneModel<1017>;
using mchN1018 = GroupOneModel<1018>;
using mchN1019 = GroupOneModel<1019>;
using mchN1020 = GroupOneModel<1020>;
using mchN1021 = GroupOneModel<1021>;
using mchN1022 = GroupOneModel<1022>;
using mchN1023 = GroupOneModel<1023>;
using mchN1024 = GroupOneModel<1024>;
using mchN1025 = GroupOneModel<1025>;
using mchN1026 = GroupOneModel<1026>;
using mchN1027 = GroupOneModel<1027>;
using mchN1028 = GroupOneModel<1028>;
using mchN1029 = GroupOneModel<1029>;
using mchN1030 = GroupOneModel<1030>;
using mchN1031 = GroupOneModel<1031>;
using mchN1032 = GroupOneModel<1032>;
using mchN1033 = GroupOneModel<1033>;
using mchN1034 = GroupOneModel<1034>;
using mchN1035 = GroupOneModel<1035>;
using mchN1036 = GroupOneModel<1036>;
using mchN1037 = GroupOneModel<1037>;
using mchN1038 = GroupOneModel<1038>;
using mchN1039 = GroupOneModel<1039>;
using mchN1040 = GroupOneModel<1040>;
using mchN1041 = GroupOneModel<1041>;
using mchN1042 = GroupOneModel<1042>;
using mchN1043 = GroupOneModel<1043>;
using mchN1044 = GroupOneModel<1044>;
using mchN1045 = GroupOneModel<1045>;
using mchN1046 = GroupOneModel<1046>;
using mchN1047 = GroupOneModel<1047>;
using mchN1048 = GroupOneModel<1048>;
using mchN1049 = GroupOneModel<1049>;
using mchN1050 = GroupOneModel<1050>;
using mchN8101 = GroupOneModel<8101>;
using mchN8102 = GroupOneModel<8102>;
using mchN8103 = GroupOneModel<8103>;
using mchN8104 = GroupOneModel<8104>;
using mchN8105 = GroupOneModel<8105>;
using mchN8106 = GroupOneModel<8106>;
using mchN8107 = GroupOneModel<8107>;
using mchN8108 = GroupOneModel<8108>;
using mchN8109 = GroupOneModel<8109>;
using mchN8110 = GroupOneModel<8110>;
using mchN9001 = GroupOneModel<9001>;
using mchN9002 = GroupOneModel<9002>;
using mchN9003 = GroupOneModel<9003>;
using mchN9004 = GroupOneModel<9004>;
using mchN9005 = GroupOneModel<9005>;
using mchN9006 = GroupOneModel<9006>;

// A new object of a group-one model (new, released with delete), or null
// for an id outside group one or when memory is exhausted.
SlotsMachine* newGroupOneModel(uint32_t id);

}  // namespace reelhostNS
