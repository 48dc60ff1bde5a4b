// The search's parameter lines: printed through a log function, read back by tools.
//
// The printers return 2 when the log function is null, else 0. The scanners return 2 for a null
// line or destination and for a line that does not hold every field, else 0; they skip each
// label. Their id-text destinations hold af_search_kIdTextChars characters, their time-tag
// destinations af_search_kTagChars (the texts and their terminator).
#pragma once

#include "af_search_Function.h"

enum : int32_t {
    af_search_kIdTextChars = 21,
    af_search_kTagChars = 17,
};

int32_t af_search_printConfig(af_search_LogFn log, const char* idText, const af_search_Config* config);
// The search parameters under the caller's tag ("[af_search][Param][Init]", ...).
int32_t af_search_printSearchParam(af_search_LogFn log, const char* tag, const char* idText,
                                   const af_search_TimeStamp* stamp, const af_search_SearchParam* param);
int32_t af_search_printInit(af_search_LogFn log, const char* idText, const af_search_TimeStamp* stamp,
                            const af_search_SearchParam* param);
int32_t af_search_printSearch(af_search_LogFn log, const char* idText, const af_search_TimeStamp* stamp,
                              const af_search_SearchParam* param);
int32_t af_search_printProcess(af_search_LogFn log, const char* idText, const af_search_TimeStamp* stamp,
                               const af_search_Input* input, const af_search_Output* output,
                               const af_search_CurveInfo* curve);

int32_t af_search_scanConfig(const char* line, char* idText, af_search_Config* config);
int32_t af_search_scanSearchParam(const char* line, char* idText, char* tag, int32_t* sequence,
                                  af_search_SearchParam* param);
int32_t af_search_scanInit(const char* line, char* idText, char* tag, int32_t* sequence,
                           af_search_SearchParam* param);
int32_t af_search_scanSearch(const char* line, char* idText, char* tag, int32_t* sequence,
                             af_search_SearchParam* param);
int32_t af_search_scanProcess(const char* line, char* idText, char* tag, int32_t* sequence, af_search_Input* input,
                              af_search_Output* output, af_search_CurveInfo* curve);
