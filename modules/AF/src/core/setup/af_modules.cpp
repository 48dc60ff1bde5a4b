// The order in which a device's module buffers are made and deleted.
#include "af_aiseg.h"
#include "af_core.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_mf.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_zoomeffect.h"
#include "af_zoomtrack.h"

namespace {

// A module that the disable word may skip: created unless its bit is set.
void create_unless(uint32_t device, uint32_t disable_modules, uint32_t bit, const char* bit_name,
                   int32_t (*create)(uint32_t)) {
    // The word is a mask of modules to leave out: 0 creates everything, and several set bits skip
    // several modules in one call. A skipped module leaves only the log line behind, with no error
    // for the caller.
    if (disable_modules & bit) {
        AF_LOG("[AF_Create] manual disable [%s] module\n", bit_name);
        return;
    }
    create(device);
}

}  // namespace

// Only the Hybrid, FD, PL and ZOOM modules can be left out; the others are made whatever the
// disable word holds. Code that runs later must therefore expect those four buffers to be null.
void af_core_CreateModules(uint32_t device, uint32_t disable_modules) {
    AF_Create_Stats(device);
    AF_Create_Table(device);
    create_unless(device, disable_modules, AF_MODULE_HYBRID, "AF_MODULE_HYBRID", AF_Create_Hybrid);
    create_unless(device, disable_modules, AF_MODULE_FD, "AF_MODULE_FD", AF_Create_FDAF);
    AF_Create_MF(device);
    AF_Create_LTC(device);
    create_unless(device, disable_modules, AF_MODULE_PL, "AF_MODULE_PL", AF_Create_PointLight);
    AF_Create_Scene(device);
    AF_Create_SyncAF(device);
    AF_Create_ZoomEffect(device);
    create_unless(device, disable_modules, AF_MODULE_ZOOM, "AF_MODULE_ZOOM", AF_Create_ZoomTrack);
    AF_Create_Main(device);
    AF_Create_AISEG(device);
}

// No disable word is passed here, so the delete routines also run for modules that creation
// skipped. AISEG is left for af_core_DeleteLastModules, which has to be called as well.
void af_core_DeleteModules(uint32_t device) {
    AF_Delete_Stats(device);
    AF_Delete_Hybrid(device);
    AF_Delete_FDAF(device);
    AF_Delete_Table(device);
    AF_Delete_MF(device);
    AF_Delete_LTC(device);
    AF_Delete_PointLight(device);
    AF_Delete_Scene(device);
    AF_Delete_SyncAF(device);
    AF_Delete_Main(device);
    AF_Delete_ZoomTrack(device);
    AF_Delete_ZoomEffect(device);
}

void af_core_DeleteLastModules(uint32_t device) { AF_Delete_AISEG(device); }

// Only Main and Stats count: a device whose optional modules were disabled still passes.
bool af_core_HasWorkingBuffers(const af_Device& dev) {
    return dev.main != nullptr && dev.stats != nullptr;
}
