// Interim part of the estimation core until it is built: the light-area table.
#include <cstring>

#include "base/awb_front_services.h"
#include "base/awb_result.h"
#include "core/awb_core_services.h"
#include "submodules/awb_submodule_calls.h"

int32_t awb_clear_light_area(awb_submodule_area*) { return 0; }

int32_t awb_setup_light_area(awb_submodule_area* area, int32_t) { return area == nullptr ? -1 : 0; }

int32_t awb_copy_light_area_param(awb_submodule_area*, int32_t) { return 0; }
