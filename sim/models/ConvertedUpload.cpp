// The raw-register eight-channel module's active upload: each frame carries four bytes the host
// does not read, then the eight channels as its input registers from 0 give them (the conversion
// settings decide 16- or 32-bit values and their byte order).
#include <memory>

#include "sim/ModuleBehaviour.h"
#include "sim/models/CallModule.h"

namespace sim {
namespace {
namespace converted_upload {

constexpr int kUploadedChannels = 8;
constexpr int kLeadRegisters = 2;        // the four leading bytes
constexpr uint16_t kConversion = 5100;   // mode, data type
constexpr uint16_t kFirst32BitType = 2;

class ConvertedUpload : public ModuleBehaviour {
 public:
  bool uploadData(SimModule& m, std::vector<uint16_t>& regs) override {
    CallModule* cm = m.behaviour<CallModule>();
    if (!cm) return false;
    const bool wide = m.holding[kConversion] != 0 && m.holding[kConversion + 1u] >= kFirst32BitType;
    const int count = kUploadedChannels * (wide ? 2 : 1);
    regs.assign(size_t(kLeadRegisters + count), 0);
    cm->readRegs(m, Table::Input, 0, uint16_t(count), regs.data() + kLeadRegisters);
    return true;
  }
};

}  // namespace converted_upload
}  // namespace
}  // namespace sim

SIM_REGISTER_BEHAVIOUR(analog_in_2_converted_upload,
                       [](const sim::ModuleConfig& c) {
                         return c.model == "QMR-3449S2" && c.keyInt("UploadControl", -1) >= 0;
                       },
                       [](const sim::ModuleConfig&) { return std::make_unique<sim::converted_upload::ConvertedUpload>(); });
