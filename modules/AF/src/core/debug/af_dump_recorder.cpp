// The API dump recorder. Each recorded call becomes a record line that names one data file per
// item; the line, the file names and the items go to the log, and no file is opened: the folder
// and the names are made of fixed text and integers only, so nothing the host gives reaches a
// path.
#include <stdio.h>
#include "af_device.h"
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "af_core.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_stats.h"

namespace {

constexpr size_t kWorkText = 128;
constexpr size_t kFolderText = 128;
constexpr size_t kLineText = 1024;
constexpr size_t kFileText = 64;
constexpr int32_t kMaxLabel = 56;
constexpr int32_t kCustHwConfigBytes = 52;
// Block columns of a bank in every AFO version but 3.
constexpr int32_t kAfoBankColumns = 128;
constexpr int32_t kAfoVersion3 = 3;

const char kFolder[] = "C:\\af_api_dump\\";

}  // namespace

struct af_DumpRecorder {
    int32_t device;
    char* work;
    char* folder;
    char* line;
    char* file_name;
    void* file;              // never opened
    int32_t serial;
    int32_t time_id;         // hour x 10,000 + minute x 100 + second at set-up
    int32_t counters[kMaxLabel + 1];
    size_t line_length;
    bool line_full;          // an entry did not fit: nothing more is appended to this line
    uint8_t cust_hw_config[kCustHwConfigBytes];
};

namespace {

bool logs(const af_DumpRecorder* rec) { return rec->device >= 0 && g_af_log.level > 0; }

void free_texts(af_DumpRecorder* rec) {
    free(rec->work);
    free(rec->folder);
    free(rec->line);
    free(rec->file_name);
    rec->work = rec->folder = rec->line = rec->file_name = nullptr;
}

int32_t time_of_day_id() {
    const time_t now = time(nullptr);
    struct tm local = {};
    if (!localtime_r(&now, &local)) return 0;
    return local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

// Appends the work text to the record line when it fits whole; once an entry does not, the line
// takes no more.
void append(af_DumpRecorder* rec) {
    if (rec->line_full) return;
    const size_t n = strlen(rec->work);
    if (rec->line_length + n >= kLineText) {
        rec->line_full = true;
        return;
    }
    memcpy(rec->line + rec->line_length, rec->work, n + 1);
    rec->line_length += n;
}

}  // namespace

af_DumpRecorder* if_dump_create(const af_Device& dev) {
    af_DumpRecorder* rec = static_cast<af_DumpRecorder*>(calloc(1, sizeof(af_DumpRecorder)));
    if (!rec) return nullptr;
    rec->device = static_cast<int32_t>(dev.id);
    rec->work = static_cast<char*>(calloc(1, kWorkText));
    rec->folder = static_cast<char*>(calloc(1, kFolderText));
    rec->line = static_cast<char*>(calloc(1, kLineText));
    rec->file_name = static_cast<char*>(calloc(1, kFileText));
    if (!rec->work || !rec->folder || !rec->line || !rec->file_name) {
        if_dump_destroy(rec);
        return nullptr;
    }
    rec->time_id = time_of_day_id();
    snprintf(rec->folder, kFolderText, "%s", kFolder);
    if (logs(rec)) af_log_print("[if dump] init dump %d. id %d\n", 1, static_cast<int>(rec->time_id));
    return rec;
}

void if_dump_record(af_DumpRecorder* rec, uint32_t command, const char* name, int32_t count,
                    const af_ProcessItem* items, int32_t frame) {
    if (!rec) return;
    if (!items) count = 0;
    if (!name) name = "";
    ++rec->serial;
    const bool log = logs(rec);
    if (log) af_log_print("[if dump] %s in/out sn%d num%d", name, static_cast<int>(rec->serial), static_cast<int>(count));
    rec->line[0] = '\0';
    rec->line_length = 0;
    rec->line_full = false;
    int32_t values = 0;
    for (int32_t i = 0; i < count; ++i) {
        const af_ProcessItem& item = items[i];
        if (item.id == kAfDumpNotRecorded) continue;
        if (item.id == kAfDumpValue) {
            // A value item too short for its value records nothing.
            if (!item.addr || item.size < static_cast<int32_t>(sizeof(int32_t))) continue;
            int32_t value;
            memcpy(&value, item.addr, sizeof value);
            snprintf(rec->work, kWorkText, "log%d,1,1,%d,", static_cast<int>(values++), static_cast<int>(value));
            append(rec);
            continue;
        }
        const int32_t label = af_ClampI32(static_cast<int32_t>(item.id), 0, kMaxLabel);
        snprintf(rec->file_name, kFileText, "afd_%d_%d_io_%d.bin", static_cast<int>(rec->time_id),
                 static_cast<int>(command), static_cast<int>(label));
        snprintf(rec->work, kWorkText, "io%d,%d,%d,%s,", static_cast<int>(label), static_cast<int>(rec->counters[label]),
                 static_cast<int>(item.size), rec->file_name);
        append(rec);
        if (log) {
            af_log_print(" skip, not device. %d, %p, %d, %s, %d", static_cast<int>(rec->serial), item.addr,
                         static_cast<int>(item.size), rec->file_name, static_cast<int>(label));
        }
    }
    if (log) {
        af_log_print("\n");
        af_log_print("[if dump] skip, not device. %d, %s, %d, %d, %s\n", static_cast<int>(rec->serial), name,
                     static_cast<int>(command), static_cast<int>(frame), rec->line);
    }
}

void if_dump_recordOne(af_DumpRecorder* rec, uint32_t command, const char* name, uint32_t label, const void* addr,
                       int32_t size, int32_t frame) {
    af_ProcessItem item = {label, 0, const_cast<void*>(addr), size, 0};
    if_dump_record(rec, command, name, 1, &item, frame);
}

void if_dump_recordInOut(af_DumpRecorder* rec, uint32_t command, const char* name, uint32_t label0, const void* addr0,
                         int32_t size0, uint32_t label1, const void* addr1, int32_t size1, int32_t frame) {
    af_ProcessItem items[2] = {{label0, 0, const_cast<void*>(addr0), size0, 0},
                               {label1, 0, const_cast<void*>(addr1), size1, 0}};
    if_dump_record(rec, command, name, 2, items, frame);
}

void if_dump_recordValue(af_DumpRecorder* rec, uint32_t command, const char* name, int32_t value, int32_t frame) {
    if_dump_recordOne(rec, command, name, kAfDumpValue, &value, sizeof value, frame);
}

void if_dump_uninit(af_DumpRecorder* rec, int32_t frame) {
    if (!rec) {
        AF_LOG("[if_dump] uninit fail, dump handle is NULL.\n");
        return;
    }
    if_dump_recordValue(rec, kAfDumpFinalize, "af_Finalize", 1, frame);
    if_dump_destroy(rec);
}

void if_dump_destroy(af_DumpRecorder* rec) {
    if (!rec) return;
    free_texts(rec);
    free(rec);
}

void if_dump_keepCustHwConfig(af_DumpRecorder* rec, const void* record) {
    if (rec && record) memcpy(rec->cust_hw_config, record, sizeof rec->cust_hw_config);
}

const void* if_dump_custHwConfig(const af_DumpRecorder* rec) { return rec ? rec->cust_hw_config : nullptr; }

const char* if_dump_line(const af_DumpRecorder* rec) { return rec ? rec->line : ""; }

int32_t af_core_StatsBufferSize(const af_Device& dev) {
    const af_Stats_Data* stats = dev.stats;
    if (!stats) return 0;
    const af_AfoConfig& c = stats->geo.config;
    const int64_t columns = stats->afo_version == kAfoVersion3 ? c.blk_num_x : kAfoBankColumns;
    // Three host words can overflow 64 bits; as a double the product is exact wherever it fits.
    const double size = static_cast<double>(columns) * c.blk_num_y * c.afo_blk_sz_byte;
    // Only logged: a configuration out of range shows as 0.
    return size < 0 || size > INT32_MAX ? 0 : static_cast<int32_t>(size);
}

void af_core_SetParamPreset(const af_Device& dev, int32_t preset) {
    if (af_Main_Data* main = dev.main) main->tuning_words.preset = preset;
}
