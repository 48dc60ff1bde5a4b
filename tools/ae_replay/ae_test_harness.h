// Offline replay of an auto-exposure API dump: reads the record file (one recorded call a line)
// and the item files beside it, replays every call into the library's entry points for one
// sensor id, logs what it sees, sweeps the replayed instance's exposure table into a CSV file and
// ends with a one-line summary. Driven in this order: ae_test_create, ae_test_parse_args,
// ae_test_run, ae_test_destroy, ae_test_free.
//
// Record files and item files are outside input: lines are split into at most 100 fields, an
// item file is opened only under a name of the dump's own pattern inside the bin folder, and
// every item must lie inside its file and hold the records its form reads.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#define AE_TEST_ERROR_SIZE 1024
#define AE_TEST_NAME_SIZE 128
#define AE_TEST_DB_PATH_SIZE 1024
#define AE_TEST_TEXT_SIZE 2048
#define AE_TEST_DEVICE_INFO_SIZE 84
#define AE_TEST_GAIN_TABLE_SIZE 4100
#define AE_TEST_REFUSED_SIZE 1536

struct ae_test_context {
    FILE* main_log;   // the library's own log lines during the replay
    FILE* test_log;   // one line per replayed call and the summary
    FILE* debug_log;  // exposure and control results, recorded and replayed side by side
    FILE* pline_csv;  // the exposure-table sweep
    char error[AE_TEST_ERROR_SIZE];  // the item-file loader's messages for the current line
    char test_log_name[AE_TEST_NAME_SIZE];
    char main_log_name[AE_TEST_NAME_SIZE];
    char map_db_path[AE_TEST_DB_PATH_SIZE];
    char param_db_path[AE_TEST_DB_PATH_SIZE];
    char* log_text;   // AE_TEST_TEXT_SIZE bytes: the harness's own lines
    char* algo_text;  // AE_TEST_TEXT_SIZE bytes: the library's lines
    const char* record_path;  // "-d"
    const char* bin_folder;   // "-f"
    const char* db_folder;    // "-db"
    int32_t silent_pos;       // position of "--s" among the arguments; 0 or less when absent
    int32_t platform;         // the platform the replay selected last (AE_EXT_CTRL_SET_PLATFORM)
    int32_t min_fps;          // remembered from the run-time information
    int32_t flicker;
    // The last device information and gain table of the replay, for the exposure-table sweep.
    uint8_t device_info[AE_TEST_DEVICE_INFO_SIZE];
    uint8_t gain_table[AE_TEST_GAIN_TABLE_SIZE];
    // The device information and gain table handed to the library by pointer: the instance keeps
    // the pointers and reads them in later calls, so they live as long as the replay.
    uint8_t* pair_device_info;
    uint8_t* pair_gain_table;
    char debug_log_name[AE_TEST_NAME_SIZE];
    char pline_name[AE_TEST_NAME_SIZE];
    // "cannot write <file>: <reason>" for the first output file that could not be created or
    // written whole; empty while every one was.
    char output_error[AE_TEST_ERROR_SIZE];
    // The four files as they are written, removed unless the run ends whole.
    struct ae_test_outputs* outputs;
    int32_t total;   // calls replayed by the last run
    int32_t passed;  // of them, passed
    int32_t record_error;  // the errno of the record file's open that failed; 0 when it opened
    // The calls the library refused (answered 0), "#<seq> <export>" each, as many as the text
    // holds; the replay counts them as passed, as it has no answer to compare theirs with.
    int32_t refused;
    int32_t refused_named;
    char refused_calls[AE_TEST_REFUSED_SIZE];
};

// Allocates a zeroed context into *context. The first live context is the one the library's
// logger writes through. -2 for a null argument, -1 without memory, else 0.
int ae_test_create(ae_test_context** context);

// Frees the context and nulls *context; the library's logger forgets it. -1 for a null argument.
int ae_test_free(ae_test_context** context);

// Reads the options "-log", "-f", "-d", "-db" (required, each with a value) and "--s" (silent),
// then creates the four output files new in the current folder: a name taken already (by an
// earlier run in the same second, by the user, by a link) is left as it is, and the four take the
// next counter in their names at which all are free ("..._<tag>_1", "pline_..._<tag>_1.csv"),
// which the context's names then hold. 0, or -1 after "Input parameter error\n" (nothing
// created), or -2 when the files cannot be created there (the line in output_error; nothing
// left). Memory that runs out throws std::bad_alloc.
int ae_test_parse_args(ae_test_context* context, uint32_t sensor_id, int32_t argc, char** argv);

// Replays the record file, sweeps the exposure table, resets the instance and writes the
// summary, after a line naming the calls the library refused when it refused any. 0, or -1 when
// the record file cannot be opened (its errno in record_error). Memory that runs out (an item file
// or item that cannot be held) ends the replay: std::bad_alloc; so do descriptors that run out as
// an item file is opened, which fail no call of the record: std::runtime_error, "cannot read the
// item file PATH: Too many open files".
int ae_test_run(ae_test_context* context, uint32_t sensor_id);

// Frees the text buffers and the pair blocks and keeps the output files, only when all four were
// written whole, flushed to the disk and closed, and so was what the run printed on standard
// output and standard error: a write, flush or close that failed is named in output_error and
// leaves none of them.
void ae_test_destroy(ae_test_context* context);

// Formats a line into the context's text buffer, writes it to file (when given) and prints it
// through the log sink unless echo is 1 and the silent option was given.
void ae_test_log(ae_test_context* context, FILE* file, int32_t echo, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The library's logger during the replay: writes into the main log of the first live context.
// -1 when there is none, else 0.
int ae_test_algo_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends a message to the context's error text, cut at its size.
void ae_test_error(ae_test_context* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the text to the file unchanged (nothing for a null file or text).
void ae_test_write(FILE* file, const char* text);

// Formats into the buffer, cut to its size; returns the length written.
int ae_test_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// 1 when name is an item-file name of the API dump ("aed_%d_%d_%d_in_%d.bin" or
// "aed_%d_%d_%d_out_%d.bin" with non-negative decimal numbers), else 0.
int ae_test_is_dump_name(const char* name);

// What a run of the program came to, for its exit status.
struct ae_replay_outcome {
    int32_t total;    // calls replayed
    int32_t passed;   // of them, passed
    int32_t record_error;  // the errno of the record file's open that failed; 0 when it opened
    char output_error[AE_TEST_ERROR_SIZE];  // as the context's; empty when every file was written
};

// The program: replays for sensor 0 with the given arguments; 0 or -1 as ae_test_run (its four
// files then removed), or the argument parsing's -1 or -2. Fills outcome when given. Memory that runs out throws
// std::bad_alloc once the run's files are removed.
int ae_replay_main(int argc, char** argv, ae_replay_outcome* outcome = nullptr);
