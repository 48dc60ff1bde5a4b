/* The exported header compiles as C11, with its layout checks. */
#include "merrow.h"

size_t ae_interface_c_item_size(void);
size_t ae_interface_c_item_size(void) { return sizeof(ae_algo_item); }
