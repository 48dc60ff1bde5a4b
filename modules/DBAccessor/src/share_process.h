// Running other programs and reading their standard output.
//
// share_popenRead and share_runCommand hand their command text to the shell: that is their job,
// so only fixed texts of the code may reach them, never a property, an environment value or
// anything from the host. Programs that take outside text (share_ping) run from an argument
// vector with no shell in between.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Runs the command through the shell and appends its output to the text already in buffer (a
// terminated text within size bytes). Output is read in pieces of at most 63 characters (a line or
// less); reading stops at the first piece that would not leave room for the terminator, and that
// piece and the rest are dropped. Returns the length of the buffer text when the command exits
// with status 0; 0 when it does not, cannot be started, or for a null argument or size 0.
int share_popenRead(const char* command, char* buffer, size_t size);

// Runs the command through the shell and returns its whole output; *status (when given) receives
// the status as the wait call reports it. A command that cannot be started gives the empty text
// and leaves *status as it was.
std::string share_runCommand(const char* command, int* status);
std::string share_runCommand(const char* command);

// Runs argv[0] (searched on PATH) with exactly these arguments, no shell, and returns its whole
// standard output; *status as for share_runCommand. An empty vector or a program that cannot be
// started gives the empty text and leaves *status as it was.
std::string share_runArgv(const std::vector<std::string>& argv, int* status);

// The argument vector of one ping with a one-second wait. Refuses (false, argv emptied) a null or
// empty host and one that begins with "-", which ping would take as an option.
bool share_pingArgv(const char* host, std::vector<std::string>* argv);

// True when one ping of the host answers (its output holds "ttl="); the exit status is not looked
// at. A refused host is false without running anything.
bool share_ping(const char* host);

// The serials of the devices "adb devices" lists as "device" or "offline", in output order.
std::vector<std::string> share_adbDevices();
// The same over a captured listing.
std::vector<std::string> share_parseAdbDevices(const std::string& listing);
