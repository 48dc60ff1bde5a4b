/*
 * Turns the search's configuration, parameters and per-frame results into one text line each,
 * handed to a log callback, and parses such lines back into the same structures. Each record kind
 * rests on three constants that must change together: the print format, the scan format and the
 * count of converted fields. Reading goes by position, since labels are skipped without being
 * compared. A scanner fills local structures and copies them out once the whole line has
 * converted, while the id and time-tag buffers are written during the parse itself.
 */
#include "af_search_Text.h"

#include <cstdio>
#include <cstring>

namespace {

// The tags hold no blanks, because the scan formats skip a tag as a single word; a blank inside
// one would shift the fields after it.
constexpr char kConfigTag[] = "[af_search][Param][Config]";
constexpr char kInitTag[] = "[af_search][Param][Init]";
constexpr char kSearchTag[] = "[af_search][Param][Search]";
constexpr char kProcessTag[] = "[af_search][Param][Process]";

constexpr char kConfigLine[] =
    "%s %s stepSizeMaxStart %d stepSizeMaxSearch %d totalDistance %d modeFlag %d boundaryMinExtension %d "
    "boundaryMaxExtension %d\n";
constexpr char kSearchParamLine[] =
    "%s %s %s %02d dacValidMin %d dacValidMax %d dacSearchMin %d dacSearchMax %d dacSearchInnerMin %d "
    "dacSearchInnerMax %d dacFail %d searchDir %d searchSpeed %d fvRatioFlat %d fvRatioSharp %d fvRatioSub %d "
    "fvDiffMinFlat %f fvDiffMinSharp %f fvDiffMinSub %f dacStepSizeLimited %d\n";
// %f keeps six decimals, so a value read back can differ from the one printed: 0.0000004 comes
// back as 0.
constexpr char kProcessLine[] =
    "%s %s %s %02d dacCurr %d dacEq %d fv %f inputFlag %d pointCount %d dacNext %d dacBest %d searchDir %d "
    "isFinished %d failFlag %d dacReturnMin %d dacReturnMax %d isFailed %d fvSharpLeft %f fvSharpRight %f "
    "fvSharpTrough %f fvSharpPeak %f fvFlatLeft %f fvFlatRight %f fvFlatTrough %f fvFlatPeak %f "
    "determinationGlobal %f determinationLocal %f\n";

// The widths bound the texts to their destinations (af_search_kIdTextChars, af_search_kTagChars).
constexpr char kConfigScan[] = "%*s %20s %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d";
// Skipped words (%*s) don't count towards sscanf's result: one id text and six integers make 7.
constexpr int kConfigFields = 7;
constexpr char kSearchParamScan[] =
    "%*s %20s %16s %02d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d "
    "%*s %f %*s %f %*s %f %*s %d";
// Id, tag and sequence (3), twelve integers, three floats and the step limit: 19.
constexpr int kSearchParamFields = 19;
constexpr char kProcessScan[] =
    "%*s %20s %16s %02d %*s %d %*s %d %*s %f %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d %*s %d "
    "%*s %d %*s %f %*s %f %*s %f %*s %f %*s %f %*s %f %*s %f %*s %f %*s %f %*s %f";
// Id, tag and sequence (3), four input fields, nine output fields and ten curve values: 26.
constexpr int kProcessFields = 26;

// The id text and time tag fields need not be terminated: they print through terminated copies.
struct Texts {
    // Zero-filled first, so a shorter copy is already terminated and a null source prints as an
    // empty text.
    char id[af_search_kIdTextChars] = {};
    char tag[af_search_kTagChars] = {};
    Texts(const char* idText, const af_search_TimeStamp* stamp) {
        // Reads at most 20 characters of the source and leaves the last byte zero; a longer id is
        // cut.
        if (idText) std::strncpy(id, idText, sizeof id - 1);
        // Copies the whole field, terminated or not, so the stamp's tag must stay shorter than
        // af_search_kTagChars for the final zero to survive.
        if (stamp) std::memcpy(tag, stamp->tag, sizeof stamp->tag);
    }
};

}  // namespace

int32_t af_search_printConfig(af_search_LogFn log, const char* idText, const af_search_Config* config) {
    // A null idText is allowed here and prints as an empty text.
    if (!log || !config) return InvalidParam;
    const Texts t(idText, nullptr);
    log(kConfigLine, kConfigTag, t.id, config->stepSizeMaxStart, config->stepSizeMaxSearch, config->totalDistance,
        config->modeFlag, config->boundaryMinExtension, config->boundaryMaxExtension);
    return Success;
}

int32_t af_search_printSearchParam(af_search_LogFn log, const char* tag, const char* idText,
                                   const af_search_TimeStamp* stamp, const af_search_SearchParam* param) {
    // The stamp is required because its sequence is read directly below; a null tag is replaced by
    // an empty one.
    if (!log || !stamp || !param) return InvalidParam;
    const Texts t(idText, stamp);
    const af_search_SearchParam& p = *param;
    log(kSearchParamLine, tag ? tag : "", t.id, t.tag, stamp->sequence, p.dacValidMin, p.dacValidMax,
        p.dacSearchMin, p.dacSearchMax, p.dacSearchInnerMin, p.dacSearchInnerMax, p.dacFail, p.searchDir,
        p.searchSpeed, p.fvRatioFlat, p.fvRatioSharp, p.fvRatioSub, static_cast<double>(p.fvDiffMinFlat),
        static_cast<double>(p.fvDiffMinSharp), static_cast<double>(p.fvDiffMinSub), p.dacStepSizeLimited);
    return Success;
}

int32_t af_search_printInit(af_search_LogFn log, const char* idText, const af_search_TimeStamp* stamp,
                            const af_search_SearchParam* param) {
    return af_search_printSearchParam(log, kInitTag, idText, stamp, param);
}

int32_t af_search_printSearch(af_search_LogFn log, const char* idText, const af_search_TimeStamp* stamp,
                              const af_search_SearchParam* param) {
    return af_search_printSearchParam(log, kSearchTag, idText, stamp, param);
}

int32_t af_search_printProcess(af_search_LogFn log, const char* idText, const af_search_TimeStamp* stamp,
                               const af_search_Input* input, const af_search_Output* output,
                               const af_search_CurveInfo* curve) {
    if (!log || !stamp || !input || !output || !curve) return InvalidParam;
    const Texts t(idText, stamp);
    const af_search_Output& o = *output;
    const af_search_CurveInfo& c = *curve;
    // The order of these arguments has to match kProcessLine exactly, as a variable argument list
    // carries no types. The flags go out as a signed number to suit %d.
    log(kProcessLine, kProcessTag, t.id, t.tag, stamp->sequence, input->dacCurr, input->dacEq,
        static_cast<double>(input->fv), static_cast<int32_t>(input->inputFlag), o.pointCount, o.dacNext, o.dacBest,
        o.searchDir, o.isFinished, o.failFlag, o.dacReturnMin, o.dacReturnMax, o.isFailed,
        static_cast<double>(c.fvSharpLeft), static_cast<double>(c.fvSharpRight), static_cast<double>(c.fvSharpTrough),
        static_cast<double>(c.fvSharpPeak), static_cast<double>(c.fvFlatLeft), static_cast<double>(c.fvFlatRight),
        static_cast<double>(c.fvFlatTrough), static_cast<double>(c.fvFlatPeak),
        static_cast<double>(c.determinationGlobal), static_cast<double>(c.determinationLocal));
    return Success;
}

int32_t af_search_scanConfig(const char* line, char* idText, af_search_Config* config) {
    if (!line || !idText || !config) return InvalidParam;
    af_search_Config c = {};
    // The id must be one non-empty word to be read back. With an empty id, %20s takes
    // "stepSizeMaxStart", the next skip swallows its number, and %d then meets a label, so n is 1
    // and the line is rejected.
    const int n = std::sscanf(line, kConfigScan, idText, &c.stepSizeMaxStart, &c.stepSizeMaxSearch, &c.totalDistance,
                              &c.modeFlag, &c.boundaryMinExtension, &c.boundaryMaxExtension);
    // An empty line makes sscanf return EOF, which fails this test too. config is then untouched,
    // though idText may already have been overwritten.
    if (n != kConfigFields) return InvalidParam;
    *config = c;
    return Success;
}

int32_t af_search_scanSearchParam(const char* line, char* idText, char* tag, int32_t* sequence,
                                  af_search_SearchParam* param) {
    if (!line || !idText || !tag || !sequence || !param) return InvalidParam;
    af_search_SearchParam p = {};
    int32_t seq = 0;
    // The sequence is read with a width of two digits, which covers the 0 to 99 that
    // af_search_stampTime produces.
    const int n = std::sscanf(line, kSearchParamScan, idText, tag, &seq, &p.dacValidMin, &p.dacValidMax,
                              &p.dacSearchMin, &p.dacSearchMax, &p.dacSearchInnerMin, &p.dacSearchInnerMax, &p.dacFail,
                              &p.searchDir, &p.searchSpeed, &p.fvRatioFlat, &p.fvRatioSharp, &p.fvRatioSub,
                              &p.fvDiffMinFlat, &p.fvDiffMinSharp, &p.fvDiffMinSub, &p.dacStepSizeLimited);
    if (n != kSearchParamFields) return InvalidParam;
    *sequence = seq;
    *param = p;
    return Success;
}

int32_t af_search_scanInit(const char* line, char* idText, char* tag, int32_t* sequence,
                           af_search_SearchParam* param) {
    // The leading tag is not checked, so this accepts a search line as readily as an init line; a
    // caller who needs to tell them apart must look at the tag first.
    return af_search_scanSearchParam(line, idText, tag, sequence, param);
}

int32_t af_search_scanSearch(const char* line, char* idText, char* tag, int32_t* sequence,
                             af_search_SearchParam* param) {
    return af_search_scanSearchParam(line, idText, tag, sequence, param);
}

int32_t af_search_scanProcess(const char* line, char* idText, char* tag, int32_t* sequence, af_search_Input* input,
                              af_search_Output* output, af_search_CurveInfo* curve) {
    if (!line || !idText || !tag || !sequence || !input || !output || !curve) return InvalidParam;
    af_search_Input in = {};
    af_search_Output o = {};
    af_search_CurveInfo c = {};
    int32_t seq = 0;
    // Takes the flags as the signed number that was printed, before they return to their unsigned
    // field.
    int32_t flag = 0;
    const int n = std::sscanf(line, kProcessScan, idText, tag, &seq, &in.dacCurr, &in.dacEq, &in.fv, &flag,
                              &o.pointCount, &o.dacNext, &o.dacBest, &o.searchDir, &o.isFinished, &o.failFlag,
                              &o.dacReturnMin, &o.dacReturnMax, &o.isFailed, &c.fvSharpLeft, &c.fvSharpRight,
                              &c.fvSharpTrough, &c.fvSharpPeak, &c.fvFlatLeft, &c.fvFlatRight, &c.fvFlatTrough,
                              &c.fvFlatPeak, &c.determinationGlobal, &c.determinationLocal);
    // On a mismatch the sequence and the three structures keep their old contents; only idText and
    // tag may have changed.
    if (n != kProcessFields) return InvalidParam;
    // Restores the bit pattern: flags of 0x80000000 print as -2147483648 and convert back to
    // 0x80000000.
    in.inputFlag = static_cast<uint32_t>(flag);
    *sequence = seq;
    *input = in;
    *output = o;
    *curve = c;
    return Success;
}
