// Interim provider for the control-point meter until the scene probabilities provide it: the
// colour detection leaves the saturations as they are (0 on v7_s, whose flow runs no other
// colour detection).
#include "ae_cntrl_meter_v7_s.h"

void cal_color_probs(ae_algo_data*) {}
