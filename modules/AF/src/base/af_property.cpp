/*
 * Reads integer settings through the host's get_prop and remembers them. af_GetProperty asks
 * entry_of for the cache place, returns a value marked as cached, and otherwise stores what
 * read_now delivers; af_GetPropertyByName goes straight to read_now and leaves the cache alone.
 * Both share the one hook, which runs on actual reads and not on cache hits. A changed property
 * therefore shows up in af_GetProperty after af_ResetPropertyCache.
 */
#include "af_property.h"

#include <stdlib.h>
#include <string.h>

#include "share_default_func.h"

namespace {

// Position is the link to af_PropIndex: a name inserted or removed here needs the enum values and
// AF_PROP_COUNT changed with it. One name too few still compiles and leaves a null pointer at the
// end.
const char* const kNames[AF_PROP_COUNT] = {
    "vendor.autotesttool.enable",
    "vendor.debug.FscFrmDelay",
    "vendor.debug.af.LTC.Bias",
    "vendor.debug.af.LTC.CaliTime",
    "vendor.debug.af.LTC.Log",
    "vendor.debug.af.LTC.Mode",
    "vendor.debug.af.LTC.OFF",
    "vendor.debug.af.LTC.Reset",
    "vendor.debug.af.assist_roi",
    "vendor.debug.af.cus_algo",
    "vendor.debug.af.cust_end",
    "vendor.debug.af.cust_num",
    "vendor.debug.af.cust_start",
    "vendor.debug.af.disable_module",
    "vendor.debug.af.dumpdata",
    "vendor.debug.af.dumpif",
    "vendor.debug.af.dumpif_dev",
    "vendor.debug.af.dyn.history.enable",
    "vendor.debug.af.enable",
    "vendor.debug.af.fdnvram",
    "vendor.debug.af.fv_opt",
    "vendor.debug.af.hbnvram",
    "vendor.debug.af.hbnvram2",
    "vendor.debug.af.laser_input",
    "vendor.debug.af.lensmovetime",
    "vendor.debug.af.lockEvRng",
    "vendor.debug.af.log.enable",
    "vendor.debug.af.log.type",
    "vendor.debug.af.log_off_cam",
    "vendor.debug.af.log_off_dev",
    "vendor.debug.af.logstat",
    "vendor.debug.af.md3x3",
    "vendor.debug.af.mdchgcnt",
    "vendor.debug.af.mdchgcntfd",
    "vendor.debug.af.nxn_roi",
    "vendor.debug.af.oneshot.acce",
    "vendor.debug.af.oneshot.en",
    "vendor.debug.af.oneshot.gyro",
    "vendor.debug.af.oneshot.num",
    "vendor.debug.af.oneshot.overlap",
    "vendor.debug.af.pdsubidx",
    "vendor.debug.af.pldetect",
    "vendor.debug.af.plnvram",
    "vendor.debug.af.posture.mode",
    "vendor.debug.af.scalable_pd",
    "vendor.debug.af.softEvDiffThr",
    "vendor.debug.af.stat.area",
    "vendor.debug.af.systrace",
    "vendor.debug.af_alg.log.level",
    "vendor.debug.af_motor.disable",
    "vendor.debug.hybrid.mode",
    "vendor.debug.pd_verify_flow.search_dump.div",
    "vendor.debug.pd_verify_flow.search_dump.enable",
    "vendor.debug.pd_verify_flow.search_dump.face",
    "vendor.debug.pd_verify_flow.search_dump.frm",
    "vendor.debug.pdoffset.enable",
    "vendor.debug.pl.conf_th1",
    "vendor.debug.pl.conf_th2",
    "vendor.debug.pl.conf_th3",
    "vendor.debug.pl.conf_th4",
    "vendor.debug.pl.conf_th5",
    "vendor.debug.pl.conf_th6",
    "vendor.debug.pl.convThrInf",
    "vendor.debug.pl.convThrMac",
    "vendor.debug.pl.nonsat",
    "vendor.debug.pl.pl_scene_iso",
    "vendor.debug.pl.scene_conf_th",
    "vendor.debug.pl7",
    "vendor.debug.pltuning.Amax",
    "vendor.debug.pltuning.Amin1",
    "vendor.debug.pltuning.Ba",
    "vendor.debug.pltuning.Br",
    "vendor.debug.pltuning.CtrlBit",
    "vendor.debug.pltuning.Rmax",
    "vendor.debug.pltuning.Rmin1",
    "vendor.debug.pltuning.Rtop",
    "vendor.debug.pltuning.Sa",
    "vendor.debug.pltuning.Sr",
    "vendor.debug.prop_isplcaf7",
};

constexpr uint32_t kDevices = 20;
// The properties whose default is a device's tuning word: cached per device.
constexpr uint32_t kPerDevice[] = {AF_PROP_FV_OPT, AF_PROP_LOCK_EV_RNG, AF_PROP_SOFT_EV_DIFF_THR};
constexpr uint32_t kPerDeviceCount = sizeof kPerDevice / sizeof kPerDevice[0];

// The flag is separate from the value because 0 is an ordinary value to cache.
struct Entry {
    uint32_t flags;  // bit 0: cached
    int32_t value;
};

// shared is indexed by property index, per_device by the position in kPerDevice and then by
// device. All zero bytes mean that nothing is cached, which is also the state at program start.
struct Cache {
    Entry shared[AF_PROP_COUNT];
    Entry per_device[kPerDeviceCount][kDevices];
};
Cache g_cache;
af_PropertyHook g_hook = nullptr;

// The host's value buffer: 92 bytes, at most 91 characters and a terminator.
constexpr size_t kValueBytes = 92;

// Reads the property now: its value, or the default when the host gives an empty text.
int32_t read_now(uint32_t device, const char* name, int32_t default_value) {
    // Cleared first, so a get_prop that writes nothing leaves an empty text and the default
    // applies.
    char value[kValueBytes] = {};
    g_ext_func_common.get_prop(name, value);
    // A host that fills all 92 bytes leaves no terminator of its own.
    value[kValueBytes - 1] = '\0';
    if (value[0] == '\0') return default_value;
    // Wraps to 32 bits by definition, as strtol's long is cut to the stored word.
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(strtol(value, nullptr, 10)));
    if (g_hook) g_hook(device, name, v);
    return v;
}

// The cache entry of (device, index): shared, per device, or none (a per-device property of a
// device without a slot is read every time).
Entry* entry_of(uint32_t device, uint32_t index) {
    // For the three per-device properties, devices 0 to 19 have a place; from 20 on the result is
    // null, which the caller has to test.
    for (uint32_t k = 0; k < kPerDeviceCount; ++k) {
        if (kPerDevice[k] == index) return device < kDevices ? &g_cache.per_device[k][device] : nullptr;
    }
    return &g_cache.shared[index];
}

}  // namespace

// The default is cached like a value that was read. If an unset shared property is first asked for
// with default 5, a later call with default 9 still gets 5, even from another device.
int32_t af_GetProperty(uint32_t device, uint32_t index, int32_t default_value) {
    if (index >= AF_PROP_COUNT) return default_value;
    Entry* entry = entry_of(device, index);
    if (entry && (entry->flags & 1u)) return entry->value;
    const int32_t v = read_now(device, kNames[index], default_value);
    if (entry) {
        entry->value = v;
        entry->flags |= 1u;
    }
    return v;
}

int32_t af_GetPropertyByName(uint32_t device, const char* name, int32_t default_value) {
    if (!name) return default_value;
    return read_now(device, name, default_value);
}

// Clears the cached flags along with the values; the hook stays installed.
void af_ResetPropertyCache() { memset(&g_cache, 0, sizeof g_cache); }

const char* af_PropertyName(uint32_t index) { return index < AF_PROP_COUNT ? kNames[index] : nullptr; }

// Replaces the previous hook, as there is room for one. Values already cached are not reported to
// the new one.
void af_SetPropertyHook(af_PropertyHook hook) { g_hook = hook; }
