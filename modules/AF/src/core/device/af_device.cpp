// The one place the core's buffers are found by device id.
#include "af_device.h"

#include "af_aiseg.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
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

// Asks each module for its buffer under the same id and stores the answer as it comes, null
// included, so users test a pointer before following it. The object only borrows the buffers: it
// frees none, and one created or deleted later is not noticed.
af_Device::af_Device(uint32_t device_id)
    : id(device_id),
      main(AF_GetBuf_Main(device_id)),
      stats(AF_GetBuf_Stats(device_id)),
      hybrid(AF_GetBuf_Hybrid(device_id)),
      scene(AF_GetBuf_Scene(device_id)),
      pointlight(AF_GetBuf_PointLight(device_id)),
      fdaf(AF_GetBuf_FDAF(device_id)),
      aiseg(AF_GetBuf_AISEG(device_id)),
      zoom_effect(AF_GetBuf_ZoomEffect(device_id)),
      table(AF_GetBuf_Table(device_id)),
      sync(AF_GetBuf_SyncAF(device_id)),
      ltc(AF_GetBuf_LTC(device_id)),
      zoom_track(AF_GetBuf_ZoomTrack(device_id)),
      mf(AF_GetBuf_MF(device_id)) {}
