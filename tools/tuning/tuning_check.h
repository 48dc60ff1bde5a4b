// The stored sizes of a tuning's records, checked before anything loads them: every row of every
// group table of a module's parameter database is read as the module's accessor binds it, and each
// record whose stored BLOB is not exactly its record's size (short, long, empty or NULL) is listed.
// The libraries load such a record in part (a short one fills the record's head, a long one is cut,
// an empty one leaves the record as it was) and say so in the accessor's line; a tool that checks
// first can refuse the tuning before a camera runs on it. Shared by the tuning dump and the demo
// host. Only reads: the database is opened read-only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One record stored at a size other than its record's.
struct tuning_SizeFault {
    std::string table;   // the group table ("ae_group_Param")
    std::string record;  // the record's column ("meter")
    std::string set;     // the row's parameter-set id as stored (its id column's text)
    size_t stored = 0;   // bytes stored
    size_t size = 0;     // bytes of the record
    // The line the module's accessor prints when it reads this record (without the line end).
    std::string line() const;
};

// Lists the faults of every group table of the module's parameter database `path`, in table order,
// then row order, then column name order. A group table the database lacks, or a record column a table
// lacks, is no fault here (the libraries keep those records as they are). False, with *why one
// line naming the file, when the file cannot be read or the module is unknown.
bool tuning_checkSizes(const std::string& path, const std::string& module, std::vector<tuning_SizeFault>* faults,
                       std::string* why);

// "2 records stored at a size other than their record's: ae_group_Param set 1 meter, ..." for a
// closing line of a tool that refuses them.
std::string tuning_sizeSummary(const std::vector<tuning_SizeFault>& faults);

// Whether the module's parameter database holds every group table its accessor loads records from.
// Without one the library loads nothing of the tuning and runs on what it had (the auto-focus
// library on the tuning block its host hands over at init) without a line, so the tools refuse
// such a database: a zero-byte file is an empty database.
enum tuning_TableCheck {
    tuning_kTablesHeld,
    tuning_kTableMissing,  // *why: "PATH: no table NAME", the first the database lacks in group order
    tuning_kTablesUnread,  // *why: one line naming the file that cannot be read, or the unknown module
};
tuning_TableCheck tuning_checkTables(const std::string& path, const std::string& module, std::string* why);
