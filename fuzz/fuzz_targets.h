// The fuzz targets' bodies: one input each, return 0. The libFuzzer programs call them from
// LLVMFuzzerTestOneInput (fuzz_entry.cpp); the replay test runs the committed corpora and
// reproducers through them in the ordinary test builds.
#pragma once

#include <cstddef>
#include <cstdint>

// The input is a database file: opened as map and parameter database by the auto-exposure
// accessor in its load modes, then scenario keys are loaded from it.
int cam3a_fuzz_ae_db(const uint8_t* data, size_t size);

// The input is a program of calls into libmerrow's five entry points, against a fixed tuning
// database (fuzz_exports.cpp says how the bytes are read).
int cam3a_fuzz_ae_exports(const uint8_t* data, size_t size);

// The input is a program of calls into libtindle's entry points, against a fixed tuning database
// in the library's default place (fuzz_awb_exports_program.h).
int cam3a_fuzz_awb_exports(const uint8_t* data, size_t size);

// The input is a csv list and data files for libtindle's API replay harness, which replays them
// (fuzz_awb_replay_program.h).
int cam3a_fuzz_awb_replay(const uint8_t* data, size_t size);

// The input is a database file: opened by the white-balance database handle in its load modes,
// keys and parameter-set ids loaded from it, then taken as a libtindle instance's tuning.
int cam3a_fuzz_awb_db(const uint8_t* data, size_t size);

// The input is a program of calls into the four sync entry points for up to eleven cameras, and
// into libmerrow's AE entry points for the instances behind them (fuzz_ae_sync_program.h).
int cam3a_fuzz_ae_sync(const uint8_t* data, size_t size);

// The input is a program of calls into libcorvin's entry points: properties, devices initialised
// and finalised, any command with any item list (fuzz_af_exports_program.h).
int cam3a_fuzz_af_exports(const uint8_t* data, size_t size);

// The input is a database file: opened by the auto-focus database handle in its load modes, keys
// and parameter-set ids loaded from it, then taken as a libcorvin device's databases, its keys
// selected and its record applied, with frames in four modes.
int cam3a_fuzz_af_db(const uint8_t* data, size_t size);

// The input is a program of calls into libsallow's entry points (fuzz_ae_pipe_program.h).
int cam3a_fuzz_ae_pipe(const uint8_t* data, size_t size);
