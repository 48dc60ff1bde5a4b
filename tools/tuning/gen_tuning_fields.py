#!/usr/bin/env python3
"""Writes the field tables of the tuning dump (tools/tuning/tuning_fields.cpp).

The dump prints a tuning record by the names of the views the libraries read it through. The
names live in the views' headers (the auto-exposure sub-records, the white-balance and auto-focus
view structs); this script reads those struct definitions and writes, for every view a record is
printed through, a table of its fields: name, offset, size, element kind, array extents and the
view of a nested record. Offsets and sizes are the compiler's (offsetof, sizeof); the generated
file also asserts that each field's size is its extents times its element and that the fields of a
view follow one another without a gap, so every byte of a view is printed once and a view that
changes without a new table fails to build.

Which view each member record of a group is read through is the table MODULES below.

    tools/tuning/gen_tuning_fields.py OUT.cpp           write the tables
    tools/tuning/gen_tuning_fields.py --check OUT.cpp   exit 1 when OUT.cpp is not what it would write
"""
import argparse
import os
import re
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# The headers whose structs are views, and the include line of each in the generated file.
HEADERS = [
    ("modules/DBAccessor/src/auto/ae/ae_param_Records.h", "ae_param_Records.h"),
    ("modules/AWB/src/toolbox/awb_toolbox.h", "toolbox/awb_toolbox.h"),
    ("modules/AWB/src/tuning/awb_tuning_view.h", "tuning/awb_tuning_view.h"),
    ("modules/AWB/src/tuning/awb_tuning_records.h", "tuning/awb_tuning_records.h"),
    ("modules/AWB/src/tuning/awb_colorsensor_view.h", "tuning/awb_colorsensor_view.h"),
    ("modules/AWB/src/assists/paneldamping/awb_paneldamping_types.h",
     "assists/paneldamping/awb_paneldamping_types.h"),
    ("modules/AF/src/base/af_tuning_view.h", "af_tuning_view.h"),
]

# The C++ names of the view structs that sit in namespace config.
CONFIG_STRUCTS = {"ae_group_Param", "ae_grouppline_Param"}

# Per module its groups in handout order: (group, C++ group record, members). A member is
# (name, view): the view it is read through, or None when the libraries read it by word number or
# not at all (printed as numbered words). A view shorter than its member covers the member's head
# (the rest is printed as numbered words); a longer one is printed as far as the member reaches.
# The auto-exposure groups' members are the fields of their group records ("ae", None: from the
# record itself).
AWB_NORMAL = [
    ("otpgain", "awb_otpgain_View"), ("tuningunitgain", None), ("d65gain", "awb_d65gain_View"),
    ("otpvalue", "awb_otpvalue_View"), ("calibrate", "awb_calibrate_View"),
    ("spatgain", "awb_spatgain_View"), ("awbarea", "awb_box_set"), ("pwb", "awb_pwb_View"),
    ("cct", "awb_cct_View"), ("nonbayer", "awb_nonbayer_View"), ("linearaao", "awb_linearaao_View"),
    ("prefergain", "awb_prefergain_View"), ("spatpredictor", "awb_spatpredictor_View"),
    ("temporalpredictor", "awb_temporalpredictor_View"), ("noisereduce", "awb_noisereduce_View"),
    ("sunset", "awb_sunset_View"), ("subwinf", "awb_subwin_View"), ("subwincwf", "awb_subwin_View"),
    ("extracolor", "awb_nvram_extra_colours"), ("excludecolor", "awb_excludecolor_View"),
    ("sky", "awb_sky_View"), ("nonneutral", "awb_nonneutral_View"), ("dayprob", "awb_lv40_prob_View"),
    ("p1", "awb_lv40_prob_View"), ("convergency", "awb_convergency_View"),
    ("prefercolor", "awb_prefercolor_View"), ("refinement", "awb_refinement_View"),
    ("statlimit", "awb_statlimit_View"), ("facecmn", "awb_facecmn_View"),
    ("facepref", "awb_facepref_View"), ("faceast", "awb_faceast_View"),
    ("statsmooth", "awb_statsmooth_View"), ("paneldamping", "awb_pdamp_param"),
    ("chip", "awb_chip_View"), ("pbweight", "awb_pbweight_View"), ("oneshot", "awb_oneshot_View"),
    ("mwb", "awb_mwb_View"), ("misc", "awb_misc_View"), ("info", "awb_info_View"),
    ("colorsensor", "awb_colorsensor_View"), ("weightcontrol", "awb_weightcontrol_View"),
    ("extracolorv30", "awb_extracolorv30_View"), ("prefercolorv20", "awb_prefercolorv20_View"),
]
AWB_HDR = [
    ("hdrconfig", "awb_hdrconfig_View"), ("hdrprefergain", "awb_prefergain_View"),
    ("hdrspatpredictor", "awb_hdrspatpredictor_View"), ("hdrdayprob", "awb_lv40_prob_View"),
    ("hdrp1", "awb_lv40_prob_View"), ("hdrblockweight", "awb_hdrblockweight_View"),
    ("hdrconfidence", "awb_hdrconfidence_View"), ("hdrextendywin", "awb_hdrextendywin_View"),
    ("hdrdeltadayprob", "awb_hdrdeltadayprob_View"), ("hdrconfidence2", "awb_hdrconfidence2_View"),
]
AF_MEMBERS = ["calitable", "hbtable", "hwthres", "common", "search", "scene0", "easytuning", "coefs",
              "scene1", "pl", "hb", "pd", "ld", "face", "temperr", "ze", "dual", "scene2", "lasercali",
              "revs", "opticalzoom"]
MODULES = [
    ("ae", [("group", "config::ae_group_Param", "ae"), ("grouppline", "config::ae_grouppline_Param", "ae")]),
    ("awb", [
        ("groupnormal", "config::awb_groupnormal_Param", AWB_NORMAL),
        ("grouphwstat", "config::awb_grouphwstat_Param", [("hwconfig", "awb_hwconfig_View")]),
        ("groupaisa", "config::awb_groupaisa_Param", [("aisanvram", "awb_aisanvram_Head")]),
        ("groupaima", "config::awb_groupaima_Param", [("aimanvram", None)]),
        ("grouphdrwb", "config::awb_grouphdrwb_Param", AWB_HDR),
        ("grouplite", "config::awb_grouplite_Param",
         [("litecommon", None), ("litespatpredict", None), ("litesmooth", None)]),
    ]),
    ("af", [("group", "config::af_group_Param", [(m, f"af_{m}_View") for m in AF_MEMBERS])]),
]

SCALARS = {"int8_t": "tuning_I8", "uint8_t": "tuning_U8", "int16_t": "tuning_I16", "uint16_t": "tuning_U16",
           "int32_t": "tuning_I32", "uint32_t": "tuning_U32"}


def strip(text):
    """The text without comments and preprocessor lines (with their continuations)."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    out, in_directive = [], False
    for line in text.split("\n"):
        if in_directive or line.lstrip().startswith("#"):
            in_directive = line.rstrip().endswith("\\")
            continue
        out.append(line)
    return "\n".join(out)


def read_structs():
    """Struct name -> its body text, over every header."""
    bodies = {}
    for path, _ in HEADERS:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            text = strip(f.read())
        for m in re.finditer(r"\bstruct\s+(\w+)\s*\{([^{}]*)\}\s*;", text):
            bodies.setdefault(m.group(1), m.group(2))
    return bodies


def fields_of(name, body):
    """The fields of a struct body: (name, type, [extent expressions])."""
    fields = []
    for decl in body.split(";"):
        decl = " ".join(decl.split())
        if not decl:
            continue
        m = re.fullmatch(r"(\w+) (.+)", decl)
        if not m or "(" in decl:
            sys.exit(f"gen_tuning_fields: {name}: cannot read the declaration '{decl}'")
        kind = m.group(1)
        for declarator in m.group(2).split(","):
            d = re.fullmatch(r"\s*(\w+)\s*((?:\[[^\]]+\]\s*)*)", declarator)
            if not d:
                sys.exit(f"gen_tuning_fields: {name}: cannot read the declarator '{declarator}'")
            dims = [x.strip() for x in re.findall(r"\[([^\]]+)\]", d.group(2))]
            if len(dims) > 3:
                sys.exit(f"gen_tuning_fields: {name}.{d.group(1)}: more than three extents")
            fields.append((d.group(1), kind, dims))
    return fields


def cpp_name(struct):
    return f"config::{struct}" if struct in CONFIG_STRUCTS else struct


def generate():
    bodies = read_structs()
    emitted, order, parsed = set(), [], {}

    def visit(struct, path):
        if struct in emitted:
            return
        if struct in path:
            sys.exit(f"gen_tuning_fields: {struct} contains itself")
        if struct not in bodies:
            sys.exit(f"gen_tuning_fields: no definition of struct {struct} in the view headers")
        parsed[struct] = fields_of(struct, bodies[struct])
        for _, kind, _ in parsed[struct]:
            if kind not in SCALARS:
                visit(kind, path + [struct])
        emitted.add(struct)
        order.append(struct)

    groups = []  # (module, group, C++ record, [(member, view or None)])
    for module, module_groups in MODULES:
        for group, record, members in module_groups:
            if members == "ae":
                short = record.split("::")[-1]
                members = [(f, kind) for f, kind, _ in fields_of(short, bodies[short])]
            for _, view in members:
                if view:
                    visit(view, [])
            groups.append((module, group, record, members))

    out = [
        "// Generated by tools/tuning/gen_tuning_fields.py from the tuning views; do not edit: rerun",
        "// the script after a view changes (the test tuning_fields_generated says when).",
        '#include "tuning_fields.h"',
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        '#include "af_param_Records.h"',
        '#include "awb_param_Records.h"',
    ]
    out += [f'#include "{include}"' for _, include in HEADERS]
    out += ["", "namespace {", ""]
    for struct in order:
        c = cpp_name(struct)
        fields = parsed[struct]
        out.append(f"const tuning_Field k_{struct}[] = {{")
        for name, kind, dims in fields:
            ext = (dims + ["1", "1", "1"])[:3]
            kind_text = SCALARS.get(kind, "tuning_Record")
            nested = "nullptr" if kind in SCALARS else f"&kView_{kind}"
            out.append(f'    {{"{name}", offsetof({c}, {name}), sizeof({c}::{name}), {kind_text}, {len(dims)}, '
                       f'{{{ext[0]}, {ext[1]}, {ext[2]}}}, {nested}}},')
        out.append("};")
        for name, kind, dims in fields:
            elem = f"sizeof({kind})" if kind in SCALARS else f"sizeof({cpp_name(kind)})"
            product = " * ".join([f"({d})" for d in dims] + [elem])
            out.append(f'static_assert(sizeof({c}::{name}) == {product}, "{struct}.{name}: extents");')
        for (a, _, _), (b, _, _) in zip(fields, fields[1:]):
            out.append(f"static_assert(offsetof({c}, {b}) == offsetof({c}, {a}) + sizeof({c}::{a}), "
                       f'"{struct}.{b} follows {a}");')
        last = fields[-1][0]
        out.append(f"static_assert(offsetof({c}, {last}) + sizeof({c}::{last}) == sizeof({c}), "
                   f'"{struct} ends with {last}");')
        out.append(f'const tuning_View kView_{struct} = {{"{struct}", sizeof({c}), k_{struct}, '
                   f"sizeof k_{struct} / sizeof k_{struct}[0]}};")
        out.append("")
    for module, group, record, members in groups:
        out.append(f"const tuning_Member k_{module}_{group}[] = {{")
        for member, view in members:
            pointer = f"&kView_{view}" if view else "nullptr"
            out.append(f'    {{"{member}", offsetof({record}, {member}), sizeof({record}::{member}), {pointer}}},')
        out.append("};")
    out += ["", "}  // namespace", ""]
    for module, _ in MODULES:
        mine = [g for g in groups if g[0] == module]
        out.append(f"static const tuning_Group k_{module}_groups[] = {{")
        for _, group, record, _ in mine:
            out.append(f'    {{"{group}", sizeof({record}), k_{module}_{group}, '
                       f"sizeof k_{module}_{group} / sizeof k_{module}_{group}[0]}},")
        out.append("};")
        out.append(f'extern const tuning_Module tuning_k_{module} = {{"{module}", k_{module}_groups, {len(mine)}}};')
        out.append("")
    return "\n".join(out)


def write_tables(path, text):
    """Writes the tables by a new file in OUT's folder renamed over OUT (through a link, over its
    target): a write that fails or is interrupted leaves OUT as it was and no new file."""
    target = os.path.realpath(path)
    if os.path.exists(target) and not os.path.isfile(target):
        raise SystemExit(f"{path} is not a regular file: the tables are not written")
    mode = os.stat(target).st_mode & 0o777 if os.path.exists(target) else 0o644
    fd, temp = tempfile.mkstemp(dir=os.path.dirname(target), prefix=os.path.basename(target) + ".")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temp, mode)
        os.replace(temp, target)
    except BaseException:
        os.unlink(temp)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("out")
    args = parser.parse_args()
    text = generate()
    if args.check:
        try:
            with open(args.out, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print(f"{args.out} is not what tools/tuning/gen_tuning_fields.py writes: rerun it")
            return 1
        print(f"{args.out} is current")
        return 0
    write_tables(args.out, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
