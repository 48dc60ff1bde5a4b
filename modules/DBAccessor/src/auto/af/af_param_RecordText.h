// Text form of the auto-focus group record: a dump into indented text, a parse of such text and
// the list of the record's members by name (db_RecordText.h has the rules).
//
// Members are opaque blocks here, so their hooks write and read nothing: a dump leaves its
// output as it was and a parse changes only the annotation map.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "af_param_Records.h"
#include "vaultrix/vaultrix.h"

// The text of one member's own fields, one level below the record: none yet.
template <class M>
void af_param_dumpMembers(const M* /*member*/, int32_t /*kind*/, std::string* /*out*/,
                          int32_t /*level*/, const vaultrix::TextMap* /*annotations*/) {}
template <class M>
void af_param_parseMembers(M* /*member*/, int32_t /*kind*/, const std::string* /*text*/,
                           int32_t /*level*/, vaultrix::TextMap* /*annotations*/) {}

// Kind 0: appends the record's text at `level` to *out; other kinds do nothing.
void af_param_dumpStruct(const config::af_group_Param* record, int32_t kind, std::string* out,
                         int32_t level, const vaultrix::TextMap* annotations);
// Kind 0: cuts every annotation of `level` out of *text into *annotations (empty when absent);
// other kinds do nothing.
void af_param_parseStruct(config::af_group_Param* record, int32_t kind, const std::string* text,
                          int32_t level, vaultrix::TextMap* annotations);
// Mode 2 leaves *names as it is; mode 0 maps each member name to its type name
// ("calitable" -> "af_calitable_Param"), mode 1 to its index ("opticalzoom" -> "20"); other modes
// leave it empty. The record is not read.
void af_param_structInfo(const config::af_group_Param* record, int32_t mode,
                         std::map<std::string, std::string>* names);
