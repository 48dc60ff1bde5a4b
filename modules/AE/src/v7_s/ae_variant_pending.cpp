// Interim provider of the v7_s per-frame core, until the platform variants are built: the v7_0
// core runs in its place, so the flow keeps exposing while "vendor.debug.ae.meter_switch" is set.
#include "ae_perframe_v7_0.h"
#include "ae_variant_seam.h"

void process_ae_perframe_v7_s(ae_algo_data* instance) { process_ae_perframe_v7_0(instance); }
