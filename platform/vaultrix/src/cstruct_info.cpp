#include "vaultrix/cstruct_info.h"

namespace vaultrix {

namespace {

// Annotation labels, in item order.
constexpr const char* kLabels[3] = {"comment", "unit", "range"};

void fill(CStructInfo& info, const std::string& typeName, const std::string& memberName) {
    for (int i = 0; i < 3; ++i) {
        CStructInfoItem& item = info.items[i];
        item.text = kLabels[i];
        item.key = typeName + "." + memberName + "." + item.text;
        item.prefix = "#" + memberName + "." + item.text + "=";
        item.suffix = "\n";
        item.level = 0;
    }
    info.open = "[" + memberName + "]\n";
    info.close = "[/" + memberName + "]\n";
}

}  // namespace

CStructInfo getCStructInfo(const std::string& typeName, const std::string& memberName) {
    CStructInfo info;
    try {
        fill(info, typeName, memberName);
    } catch (...) {
        // Out of memory: the empty information (no markers) rather than an exception across
        // the library's boundary.
        return CStructInfo{};
    }
    return info;
}

}  // namespace vaultrix
