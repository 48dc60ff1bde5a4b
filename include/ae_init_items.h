/* Init items of the v7 auto-exposure platforms (ae_algo_init), and the scenario key that the
 * init, the controls and the extended queries take. The host may send the items over several
 * ae_algo_init calls; the instance is initialised once items 0, 1 and 3 have arrived (item 2 is
 * optional). An item shorter than its record reads as zeros in its missing tail.
 * Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_INIT_ITEMS_H
#define AE_INIT_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_pline_types.h"
#include "camera3a_abi.h"
#include "ext_func_common.h"

CAM3A_EXTERN_C_BEGIN

/* Item types of ae_algo_init. */
enum {
    AE_INIT_ITEM_STAT = 0, /* ae_init_stat_info */
    AE_INIT_ITEM_EXP = 1,  /* ae_init_exp_info */
    AE_INIT_ITEM_FUNC = 2, /* ext_func_common: the host callbacks */
    AE_INIT_ITEM_KEY = 3   /* ae_scenario_key */
};

/* Item 0: the statistics size and the init word. */
typedef struct ae_init_stat_info {
    uint32_t init;     /* non-zero asks for a full init (the face metering starts over) */
    uint32_t aao_w;    /* AAO statistics width and height in blocks */
    uint32_t aao_h;
} ae_init_stat_info;
CAM3A_ABI_ASSERT(sizeof(ae_init_stat_info) == 12);

/* Item 1: the EV index and compensation and the exposure the sensor runs. */
typedef struct ae_init_exp_info {
    int32_t ev_ext;   /* EV index without the compensation, x1000 */
    int32_t ev_comp;  /* EV compensation, x1000 */
    ae_exp_setting_info exp;
} ae_init_exp_info;
CAM3A_ABI_ASSERT(sizeof(ae_init_exp_info) == 1344);
CAM3A_ABI_ASSERT(offsetof(ae_init_exp_info, exp) == 8);

/* Item 3: the scenario key (13 host key ids) with the database paths. The paths stay the host's
 * and are read during the call; both paths, or neither: a null or empty path takes the library's
 * default databases for both. */
typedef struct ae_scenario_key {
    int32_t sensor, app, action, flash, project, feature, sensor_feature, custom_feature, custom;
    uint32_t reserved;
    const char* map_path;    /* map database */
    const char* param_path;  /* auto-exposure parameter database */
    int32_t sensor_mode, fps, camera_module, custom_feature2;
} ae_scenario_key;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_scenario_key) == 72);
CAM3A_ABI_ASSERT(offsetof(ae_scenario_key, map_path) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_scenario_key, param_path) == 48);
CAM3A_ABI_ASSERT(offsetof(ae_scenario_key, sensor_mode) == 56);
#else
CAM3A_ABI_ASSERT(sizeof(ae_scenario_key) == 64);
CAM3A_ABI_ASSERT(offsetof(ae_scenario_key, map_path) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_scenario_key, param_path) == 44);
CAM3A_ABI_ASSERT(offsetof(ae_scenario_key, sensor_mode) == 48);
#endif

CAM3A_EXTERN_C_END

#endif /* AE_INIT_ITEMS_H */
