// cam3a_tuning: reads a tuning folder and prints a scenario's auto-exposure, white-balance and
// auto-focus tuning records by the names the libraries read them through, as JSON that two
// tunings can be compared by with a text diff. Reads only: no file is written or changed.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "main_guard.h"
#include "one_line.h"
#include "standard_streams.h"
#include "tuning_check.h"
#include "tuning_dump.h"
#include "tuning_fields.h"
#include "tuning_json.h"

namespace {

const char kUsage[] = "usage: cam3a_tuning dump DIR [--key TYPE=ID[,TYPE=ID...]]\n";

void help() {
    std::printf("%s", kUsage);
    std::printf(
        "\n"
        "Prints the tuning records that the scenario key selects in the tuning folder DIR, laid out\n"
        "as the demo host's --tuning folder: the auto-exposure map database ParameterDB.db and\n"
        "ae/ParameterDB_ae.db (or ParameterDB_ae.db), the auto-focus ones in DIR/af (ParameterDB.db,\n"
        "ParameterDB_af.db), and the white-balance and auto-focus databases under\n"
        "DIR/DataSet/Vaultrix/db (ParameterDB.db, awb/ParameterDB_awb.db, af/ParameterDB_af.db; the\n"
        "auto-focus ones there when DIR/af holds no ParameterDB_af.db). A module whose parameter\n"
        "database the folder lacks prints as null.\n"
        "\n"
        "  --key TYPE=ID   a key id of the scenario key (TYPE: Custom, Flash, Action, Project, Sensor,\n"
        "                  SensorMode, App, Feature, SensorFeature, CustomFeature, FPS, CameraModule,\n"
        "                  YUVSize, CustomFeature2, ...); every id not given is 1, the key the demo\n"
        "                  host uses. The auto-exposure libraries ask with Action 0. Each type once: a\n"
        "                  type given again is refused (exit 2)\n"
        "\n"
        "Output: JSON, one field a line in the records' order; arrays of numbers on one line; what no\n"
        "view names as numbered 32-bit words (word_<n>). Exit 0; 1 when a database is missing or\n"
        "cannot be read, the dump is not written whole, or memory runs out (one line on standard error);\n"
        "2 for a wrong command line; 3 when the dump is written but a record of the tuning (any set) is\n"
        "stored at a size other than its record's: the libraries load it in part, and the accessor's\n"
        "line for each is on standard error.\n");
}

int usage_error(const std::string& why) {
    cam3a_output::say("cam3a_tuning", "%s", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// The exit of a run that printed its report: 1 when standard output or standard error did not
// take it whole.
int finish(int status) { return cam3a_output::check_reports("cam3a_tuning", true) ? status : 1; }

}  // namespace

static int tuning_main(int argc, char** argv) {
    cam3a_output::hold_standard_streams();
    // Help asked for is help, wherever it stands on the line but where --key's value is due.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help();
            return finish(0);
        }
        if (std::strcmp(argv[i], "--key") == 0) ++i;
    }
    if (argc < 2 || std::strcmp(argv[1], "dump") != 0) return usage_error("the command is dump");
    std::string dir;
    tuning_Key key = tuning_defaultKey();
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key") {
            if (i + 1 >= argc) return usage_error("--key needs TYPE=ID");
            std::string why;
            if (!tuning_parseKey(argv[++i], &key, &why)) return usage_error(why);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage_error("unknown option " + arg);
        } else if (dir.empty()) {
            dir = arg;
        } else {
            return usage_error("one folder only");
        }
    }
    if (dir.empty()) return usage_error("dump needs the tuning folder");

    struct stat st;
    if (stat(dir.c_str(), &st) != 0) {
        cam3a_output::say("cam3a_tuning", "%s: %s", dir.c_str(),
                          errno == ENOENT ? "no such folder" : std::strerror(errno));
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        cam3a_output::say("cam3a_tuning", "%s: not a folder", dir.c_str());
        return 1;
    }
    const tuning_Module* modules[] = {&tuning_k_ae, &tuning_k_awb, &tuning_k_af};
    std::string text = "{\n";
    int found = 0;
    // Every set of each database, not only the key's, is checked for records of another size.
    std::string sizes;
    for (size_t i = 0; i < 3; ++i) {
        tuning_Loaded loaded;
        std::string why;
        const tuning_LoadResult r = tuning_load(dir, *modules[i], key, &loaded, &why);
        if (r == tuning_kRefused) {
            cam3a_output::say("cam3a_tuning", "%s", why.c_str());
            return 1;
        }
        if (r == tuning_kLoaded) {
            const std::string param = tuning_filesOf(dir, *modules[i]).param;
            std::vector<tuning_SizeFault> faults;
            if (!tuning_checkSizes(param, modules[i]->name, &faults, &why)) {
                cam3a_output::say("cam3a_tuning", "%s", why.c_str());
                return 1;
            }
            for (const tuning_SizeFault& f : faults) sizes += f.line() + "\n";
            if (!faults.empty()) sizes += "cam3a_tuning: " + param + ": " + tuning_sizeSummary(faults) + "\n";
        }
        found += r == tuning_kLoaded;
        text += "  \"" + std::string(modules[i]->name) + "\": ";
        text += r == tuning_kLoaded ? tuning_jsonModule(*modules[i], loaded, 2) : "null";
        text += i + 1 < 3 ? ",\n" : "\n";
    }
    if (found == 0) {
        cam3a_output::say("cam3a_tuning",
                          "%s holds no tuning database (ae/ParameterDB_ae.db or ParameterDB_ae.db, "
                          "DataSet/Vaultrix/db/awb/ParameterDB_awb.db, af/ParameterDB_af.db or "
                          "DataSet/Vaultrix/db/af/ParameterDB_af.db)",
                          dir.c_str());
        return 1;
    }
    text += "}\n";
    cam3a_output::print_report(text);
    if (!cam3a_output::check_reports("cam3a_tuning", false)) return 1;
    // The records as the libraries load them are dumped; those stored at another size are named.
    if (!sizes.empty()) {
        std::fputs(sizes.c_str(), stderr);
        return finish(3);
    }
    return finish(0);
}

int main(int argc, char** argv) {
    // An exception that reaches here, memory that ran out included, ends the dump with one line.
    return cam3a_output::run_main("cam3a_tuning", 1, [&] { return tuning_main(argc, argv); });
}
