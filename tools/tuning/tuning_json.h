// The dump's text: JSON with one field per line, in the order of the records (stable from run to
// run and tuning to tuning), so that two dumps compare line by line with a text diff.
#pragma once

#include <string>

#include "tuning_dump.h"
#include "tuning_fields.h"

// The module's entry, "<name>": {...}, at `indent` spaces: the key ids its library asks with, the
// parameter sets they select, and every group record by its members and their views' fields.
// Arrays of numbers stand on one line, records one field a line; a member without a view, and
// the part of a member its view does not cover, are numbered 32-bit words ("word_<n>").
std::string tuning_jsonModule(const tuning_Module& module, const tuning_Loaded& loaded, int indent);
