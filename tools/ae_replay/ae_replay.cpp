// Replays an auto-exposure API dump into the library built into this program:
//   ae_replay -log <log switch> -f <dump folder (item files in its bin/)> -d <record file>
//             -db <database folder> [--s]
// Writes its logs and the exposure-table CSV into the current folder.
#include "ae_test_harness.h"

int main(int argc, char** argv) { return ae_replay_main(argc, argv) == 0 ? 0 : 1; }
