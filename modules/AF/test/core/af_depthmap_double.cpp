// The depth map's double (see af_depthmap_double.h); linked before the module's library, it
// replaces the module's configuration source.
#include "af_depthmap_double.h"

namespace af_depthmap_double {

DepthMap& depthmap() {
    static DepthMap d;
    return d;
}

}  // namespace af_depthmap_double

int32_t af_md_setOtConfig(af_md_Context* context, const af_md_OtConfig* config) {
    af_depthmap_double::depthmap().ot_contexts.push_back(context);
    af_depthmap_double::depthmap().ot_configs.push_back(*config);
    return 0;
}
