// The sixteen-input first-series module's active upload: each frame carries one register of its
// input states, inputs 0-7 in the first data byte and inputs 8-15 in the second.
#include <memory>

#include "protocol/CallMap.h"
#include "sim/ModuleBehaviour.h"
#include "sim/models/CallModule.h"

namespace sim {
namespace {
namespace older_di_upload {

constexpr int kUploadedInputs = 16;

class InputWordUpload : public ModuleBehaviour {
 public:
  bool uploadData(SimModule& m, std::vector<uint16_t>& regs) override {
    CallModule* cm = m.behaviour<CallModule>();
    if (!cm) return false;
    uint16_t word = 0;
    for (int ch = 0; ch < kUploadedInputs; ++ch)
      if (cm->readValue({ValueRef::Block, qmrmap::bDiState, ch})) word |= uint16_t(1u << ch);
    regs = {uint16_t((word & 0xFF) << 8 | word >> 8)};  // the register's high byte goes first on the wire
    return true;
  }
};

}  // namespace older_di_upload
}  // namespace
}  // namespace sim

SIM_REGISTER_BEHAVIOUR(dio_older_input_word_upload,
                       [](const sim::ModuleConfig& c) {
                         return c.model == "QMR-3958D" && c.keyInt("UploadControl", -1) >= 0;
                       },
                       [](const sim::ModuleConfig&) { return std::make_unique<sim::older_di_upload::InputWordUpload>(); });
