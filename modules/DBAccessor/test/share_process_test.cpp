#include "share_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>

// Pieces that do not fit end the reading: the first line (nine characters with its line feed)
// fits a 10-byte buffer, the second would leave no room for the terminator.
TEST(ShareProcess, PopenReadStopsAtThePieceThatDoesNotFit) {
    char buffer[10] = "";
    EXPECT_EQ(share_popenRead("printf '12345678\\nabc\\n'", buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "12345678\n");
}

TEST(ShareProcess, PopenReadAppendsAndReportsTheExitStatus) {
    char buffer[64] = "head:";
    EXPECT_EQ(share_popenRead("echo one", buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "head:one\n");
    EXPECT_EQ(share_popenRead("echo two; exit 3", buffer, sizeof buffer), 0);
    EXPECT_EQ(share_popenRead(nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(share_popenRead("true", buffer, 0), 0);
}

TEST(ShareProcess, RunCommandReturnsOutputAndStatus) {
    int status = -1;
    EXPECT_EQ(share_runCommand("printf 'a\\nb'; exit 2", &status), "a\nb");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(share_runCommand("echo x"), "x\n");
}

// An argument vector reaches the program as it is: shell syntax in an argument stays text.
TEST(ShareProcess, ArgumentVectorIsNotInterpretedByAShell) {
    int status = -1;
    EXPECT_EQ(share_runArgv({"printf", "%s|", "a;echo b", "$(id)", "`id`"}, &status), "a;echo b|$(id)|`id`|");
    EXPECT_EQ(status, 0);
}

TEST(ShareProcess, ArgumentVectorThatCannotStartLeavesTheStatus) {
    int status = 1234;
    EXPECT_EQ(share_runArgv({"/nonexistent/program"}, &status), "");
    EXPECT_EQ(status, 1234);
    EXPECT_EQ(share_runArgv({}, &status), "");
    EXPECT_EQ(status, 1234);
}

// The host reaches ping as one argument; a host that ping would read as an option is refused.
// (Nothing here runs ping.)
TEST(ShareProcess, PingArgumentsCarryTheHostAsOneArgument) {
    struct Case { const char* host; bool accepted; } cases[] = {
        {"example.com", true}, {"10.0.0.1", true}, {"a.b; reboot", true}, {"$(reboot)", true},
        {"-f", false}, {"--help", false}, {"", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{"stale"};
        EXPECT_EQ(share_pingArgv(c.host, &argv), c.accepted) << (c.host ? c.host : "(null)");
        if (c.accepted) {
            EXPECT_EQ(argv, (std::vector<std::string>{"ping", "-c", "1", "-W", "1", c.host}));
        } else {
            EXPECT_TRUE(argv.empty());
            EXPECT_FALSE(share_ping(c.host));
        }
    }
}

// Serials whose state is "device" or "offline", in listing order; the header and other states
// are not devices. The blanks between serial and state may span lines, as the pattern
// "(\S+)\s+(device|offline)\n" allows.
TEST(ShareProcess, AdbListingGivesDeviceAndOfflineSerials) {
    using Serials = std::vector<std::string>;
    struct Case { const char* listing; Serials want; } cases[] = {
        {"List of devices attached\n"
         "emulator-5554\tdevice\n"
         "0123456789ABCDEF\tunauthorized\n"
         "R58M12345\toffline\n"
         "192.168.1.5:5555   device\n",
         {"emulator-5554", "R58M12345", "192.168.1.5:5555"}},
        {"List of devices attached\n\n", {}},
        {"a b device\n", {"b"}},
        {"x\n\ndevice\n", {"x"}},
        {"x\tdevices\n", {}},
        {"x\tdevice", {}},
        {"device\tdevice\n", {"device"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(share_parseAdbDevices(c.listing), c.want) << c.listing;
}
