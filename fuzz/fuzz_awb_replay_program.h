// The encoding of the replay-harness target's inputs (fuzz_awb_replay.cpp), shared with the seed
// writer (fuzz_seeds.cpp):
//
//   input := csv size (u32 modulo kReplayMaxBytes + 1), the csv list's bytes,
//            list name (pick kReplayListNames), database paths (below kReplayDbChoices),
//            callback mask byte (bit 0 the log, bit 1 the error log, bit 2 the properties),
//            file count (below kReplayMaxFiles + 1), file*
//   file  := name (text of at most kReplayNameMax characters; cut at its first zero byte),
//            size (u32 modulo kReplayMaxBytes + 1), the file's bytes
//
// Reads past the end give zeros, as everywhere: a short input is a short list and no files.
#pragma once

#include <cstdint>

namespace fuzz_awb {

constexpr uint32_t kReplayMaxFiles = 12;
constexpr uint32_t kReplayMaxBytes = 256u << 10;
constexpr uint32_t kReplayNameMax = 63;

// Names of the list: with a two-character tag before a four-character extension (the logs' tag),
// without one, and a long one.
constexpr const char* kReplayListNames[] = {"list_ab.csv", "l.csv", "dump_list_of_a_recorded_session_0c.csv"};

// The paths the harness replays initialisations with: none set, the fixed tuning, a missing file,
// the map alone (the parameter path empty: refused).
enum : uint32_t { kReplayDbNone, kReplayDbTuning, kReplayDbMissing, kReplayDbMapOnly, kReplayDbChoices };

}  // namespace fuzz_awb
