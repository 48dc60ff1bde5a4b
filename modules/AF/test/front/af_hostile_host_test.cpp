// Hostile tuning through the exports: tuning words and camera-debug slot values at the extremes a
// damaged or careless tuning file holds, then frames in every AF mode on AFO statistics the
// simulated lens renders. Nothing is asserted about the focus these devices reach: every call
// returns and the sanitizer build reports nothing.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "af_afo_camera.h"
#include "af_host.h"
#include "af_tuning.h"

using namespace cam3a_camera::af_lens;

namespace {

constexpr int32_t kHostile[] = {0, -1, INT32_MIN, INT32_MAX};
// The capacities a table length or count in the block may have, each exceeded by one.
constexpr int32_t kBeyond[] = {11, 17, 31, 37, 65, 257};
// Every mode a frame runs, the triggered ones triggered.
constexpr uint32_t kModes[] = {1, 2, 3, 4, 0, 5, 6, 7, 8, 10, 11, 12};

int set_prop(const char* name, const char* value) {
    af_host::props()[name] = value;
    return 0;
}

struct Rig {
    af_host::Corvin lib;
    AfoCamera cam;
    uint32_t device;

    explicit Rig(uint32_t d) : device(d) {
        lib.load();
        ext_func_common functions = {cam3a_test::LoggerCapture::log, af_host::get_prop, set_prop, nullptr};
        lib.process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions),
                    sizeof functions);
        cam.scene.image = camera_photo();
        cam.scene.sharpest = 520;
    }
    void start(af_tuning::NvramBlock& block) {
        lib.init_with(device, nullptr, 0);
        lib.init_v2(device, &block);
    }
    void stop() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }
    // Frames in every mode, the lens following the device's command at once; the triggered
    // single AF, full scan and local full scan get the frames that take them into their searches.
    void every_mode() {
        std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(lib.process, device, cam.config()));
        int32_t at = 300;
        for (uint32_t mode : kModes) {
            host->set_mode(mode);
            host->command(AF_TRIGGER);
            const int32_t frames = mode == 1 || mode == 7 || mode == 11 ? 6 : 1;
            for (int32_t i = 0; i < frames; ++i) {
                std::vector<uint8_t> afo = cam.frame(at);
                host->frame(at, afo);
                if (host->out.focus_pos >= 0 && host->out.focus_pos <= 1023) at = host->out.focus_pos;
            }
        }
    }
};

// Every word of the tuning block's sub-blocks (the group record's 5,896 bytes), one at a time, at
// 0, -1, the extremes or a table capacity plus one: each word at one of them in turn, every word
// at all of them with CAM3A_AF_HOSTILE_ALL set (a sweep of minutes in the sanitizer build).
TEST(AfHostile, EveryTuningWordAtHostileValues) {
    const bool all = getenv("CAM3A_AF_HOSTILE_ALL") != nullptr;
    Rig rig(3);
    std::vector<int32_t> values(std::begin(kHostile), std::end(kHostile));
    values.insert(values.end(), std::begin(kBeyond), std::end(kBeyond));
    for (size_t offset = 0; offset < offsetof(af_NvramData, reserved_5896); offset += 4) {
        for (size_t k = 0; k < values.size(); ++k) {
            if (!all && k != (offset / 4) % values.size()) continue;
            const int32_t v = values[k];
            SCOPED_TRACE(::testing::Message() << "byte " << offset << " = " << v);
            af_tuning::NvramBlock block;
            block.word(offset, v);
            rig.start(block);
            rig.every_mode();
            rig.stop();
            cam3a_test::LoggerCapture::clear();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
