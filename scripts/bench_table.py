"""The Markdown table of a benchmark run: one row per job and input, from the medians.

bench_table.py RUN.json [RUN32.json]: with the 32-bit Windows build's run (under Wine) too, a second
table sets each of its rows beside the 64-bit row of the same code and beside the Windows API's
own way of doing the job."""
import json
import sys

# The programs as users run them: whole processes over 100,000 example events, and the host's own
# work per event (the program's time less its start-up and the translations it drives) against
# those translations.
_HOST = "BM_HostTranslate/hits_only:{}/iterations:3/real_time"
_TRANSLATIONS = "BM_HostTranslations/hits_only:{}/iterations:3/real_time"
_FLOOR = "BM_JsonLinesFloor/iterations:3/real_time"
_START = "BM_HostStartUp/real_time"
PROGRAM_ROWS = [
    ("gamification-host translate, events/s against the JSON library's read and write alone", "100,000 example events", _HOST.format(0), _FLOOR, None, "rate", "for reference"),
    ("gamification-host translate --hits-only, events/s against the same", "100,000 example events", _HOST.format(1), _FLOOR, None, "rate", "for reference"),
    ("gamification-host translate, own work per event against the two translations", "100,000 example events", _HOST.format(0), _TRANSLATIONS.format(0), None, ("own-work", _START), "<= 1x"),
    ("gamification-host translate --hits-only, own work per event against the analytics translation", "100,000 example events", _HOST.format(1), _TRANSLATIONS.format(1), None, ("own-work", _START), "<= 1x"),
    ("gamification-host start-up against a bare process", "translate of no events", _START, "BM_BareProcess/real_time", None, "time", "for reference"),
    ("the example machine read again by the module at start-up, against the host's start-up", "examples/machine", "BM_ExampleMachineRead/real_time", _START, None, "time", "for reference: the second read's cost"),
]

# Rows judged on the worst of several inputs: (shape, ours, peer) per shape.
HIT_SHAPES = [("typical hit", "BM_EncodeQueryString", "BM_CurlEasyEscape"),
              *[(f"{percent} % escaping, {text}", f"BM_EncodeQueryStringShaped/escaping:{percent}/utf8:{utf8}",
                 f"BM_CurlEasyEscapeShaped/escaping:{percent}/utf8:{utf8}")
                for percent, utf8 in ((0, 0), (5, 0), (25, 0), (100, 0), (5, 1), (25, 1), (100, 1))
                for text in (("UTF-8" if utf8 else "ASCII"),)]]
TEXT_SHAPES = (("mixed script", 0), ("ASCII-heavy runs", 1), ("script change every word", 2))


def text_shapes(size, arg, ours, peer):
    return [(f"{size}, {shape}", f"BM_Utf16ToUtf8{ours}Shaped/bytes:{arg}/shape:{number}",
             f"BM_Utf16ToUtf8{peer}Shaped/bytes:{arg}/shape:{number}") for shape, number in TEXT_SHAPES]


# The ini benchmarks' sizes and input shapes (bench/ini_parse_bench.cpp): the project's state file
# and the shaped ones. The peer is the faster of inih's two maps on each shape; a per-byte row
# compares each shape with the same shape at 256 KiB.
INI_SIZES = (("4 KiB", 4096), ("256 KiB", 262144), ("16 MiB", 16777216), ("64 MiB", 67108864))
INI_SHAPES = ("state", "in_order", "reverse", "shuffled", "few_large_tables", "many_small_sections", "one_large_section")
INIH_PEERS = ("BM_IniInihMap", "BM_IniInihUnorderedMap")


def ini_shapes(size, arg, ours, peers):
    return [(f"{size}, {shape.replace('_', ' ')}", f"{ours}/{shape}/{arg}",
             tuple(f"{peer}/{shape}/{arg}" for peer in peers) if peers else f"{ours}/{shape}/262144")
            for shape in INI_SHAPES]


# OpenSSL's MD5 call forms; a row takes the fastest of them.
MD5_FORMS = ("BM_Md5OpenSslMD5", "BM_Md5OpenSslInitUpdateFinal", "BM_Md5OpenSslEvpDigest", "BM_Md5OpenSslEvpReused")
# Per-thread rows over every thread count of the run past one.
PER_THREAD = "every thread count"

# job, input, ours, peer, limit (benchmark names, None when there is none), how ratio is read, goal
ROWS = [
    ("hit encoding, 14 parameters", HIT_SHAPES, None, None, None, "time", ">= 20x faster than curl"),
    *[("ini parse + 1,000 lookups (own lookup)", ini_shapes(size, arg, "BM_IniOwn", INIH_PEERS), None, None, f"BM_IniMemcpy/{arg}", "time", ">= 2x faster than inih")
      for size, arg in INI_SIZES],
    *[("ini parse + 1,000 lookups (creating lookup)", ini_shapes(size, arg, "BM_IniOwnCreatingLookup", INIH_PEERS), None, None, f"BM_IniMemcpy/{arg}", "time", ">= 2x faster than inih")
      for size, arg in INI_SIZES],
    *[(f"ini cost per byte, {size} against 256 KiB", ini_shapes(size, arg, "BM_IniOwn", None), None, None, None, "per-byte", "<= 1.3x")
      for size, arg in INI_SIZES[2:]],
    *[("UTF-16 to UTF-8, portable codec", text_shapes(size, arg, "Codec", "Icu"), None, None, None, "time", ">= 1.5x faster than ICU")
      for size, arg in (("1 KiB", 1024), ("1 MiB", 1048576))],
    ("UTF-16 to UTF-8, portable codec", "1 KiB, 64 texts in turn", "BM_Utf16ToUtf8CodecVaried", "BM_Utf16ToUtf8IcuVaried", "BM_Utf16ToUtf8Memcpy/1024", "time", "for reference"),
    *[("UTF-16 to UTF-8, to_narrow against the codec", text_shapes(size, arg, "ToNarrow", "Codec"), None, None, None, "time", "<= 1.2x the codec's time")
      for size, arg in (("1 KiB", 1024), ("1 MiB", 1048576))],
    *[("UTF-16 to UTF-8, the codec's bytes made a string (the floor of to_narrow) against the codec", text_shapes(size, arg, "CodecIntoString", "Codec"), None, None, None, "time", "for reference")
      for size, arg in (("1 KiB", 1024), ("1 MiB", 1048576))],
    ("host event line cost per parameter, 100,000 against 1,000", "parse + translate + output", "BM_EventLineParameters/100000", "BM_EventLineParameters/1000", None, "per-parameter", "<= 1.5x"),
    *[row for threads in (1, 8) for where in ((f"{threads} thread" if threads == 1 else f"{threads} threads, per thread"),) for row in (
        ("ZorbelTranslator::Translate against CreateZorbelEvent alone", where, f"BM_Translate/real_time/threads:{threads}", f"BM_CreateZorbelEvent/real_time/threads:{threads}", None, "time", "<= 1.2x (overhead < 20%)"),
        # The step every event must take, a binding of its own opened (its mutex, the factory call,
        # the module's checks), alone; and Translate less that step against the peer.
        ("a fresh binding opened alone (each event's own) against CreateZorbelEvent alone", where, f"BM_OpenFreshBinding/real_time/threads:{threads}", f"BM_CreateZorbelEvent/real_time/threads:{threads}", None, "time", "for reference: the required step's own cost"),
        ("ZorbelTranslator::Translate less the fresh binding, against CreateZorbelEvent alone", where, f"BM_Translate/real_time/threads:{threads}", f"BM_CreateZorbelEvent/real_time/threads:{threads}", None, ("less", f"BM_OpenFreshBinding/real_time/threads:{threads}"), "<= 1.2x"))],
    ("telemetry translators, 8 threads, events/s", "8 threads", "BM_Translate/real_time/threads:8", "BM_CreateZorbelEvent/real_time/threads:8", None, "rate", ">= 0.5x the stand-in; above one thread's total"),
    ("telemetry translators, 8 threads against 1 thread", "events/s", "BM_Translate/real_time/threads:8", "BM_Translate/real_time/threads:1", None, "rate", ">= 1x"),
    *[(f"telemetry translators, {kind}, per thread at 8 threads against 1 thread", "events/s per thread", f"{name}/real_time/threads:8", f"{name}/real_time/threads:1", None, "per-thread", ">= 0.75")
      for kind, name in (("shared translator", "BM_Translate"), ("a translator per thread", "BM_TranslateOwnTranslator"))],
    *[(f"telemetry translators, {kind}, per thread at N threads against 1 thread", PER_THREAD, name, None, None, "per-thread", "for reference")
      for kind, name in (("shared translator", "BM_Translate"), ("a translator per thread", "BM_TranslateOwnTranslator"))],
    *[(f"telemetry translators, {kind}, per thread at N threads against 1 thread, in CPU time", PER_THREAD, name, None, None, "per-thread-cpu", "for reference")
      for kind, name in (("shared translator", "BM_Translate"), ("a translator per thread", "BM_TranslateOwnTranslator"),
                         ("the stand-in alone", "BM_CreateZorbelEvent"))],
    ("State::load against the ini load of the same file", "150 + 150 parts", "BM_StateLoad", "BM_IniLoadOfTheStateFile", None, "time", "<= 2x"),
    ("NextRandom64 against a bare std::ranlux48 draw", "1 thread", "BM_NextRandom64/threads:1", "BM_Ranlux48UniformUnlocked", None, "time", "<= 1.3x"),
    *[("MD5 against OpenSSL's fastest call form", size, f"BM_Md5Own/{arg}", tuple(f"{form}/{arg}" for form in MD5_FORMS), None, "time", goal)
      for size, arg, goal in (("20 B", 20, "faster"), ("32 B", 32, "faster"), ("64 B", 64, "faster"), ("4 KiB", 4096, "for reference"),
                              ("1 MiB", 1048576, ">= 0.9x throughput"))],
    ("MD5 against OpenSSL's fastest call form", "firmware pieces", "BM_Md5OwnFirmwarePieces",
     ("BM_Md5OpenSslInitUpdateFinalFirmwarePieces", "BM_Md5OpenSslEvpReusedFirmwarePieces"), None, "time", "faster"),
    ("cached fingerprint against critical section + 48-byte copy", "cached call", "BM_CachedCall", "BM_CriticalSectionAndCopy48", None, "time", "<= 2x"),
    ("GaTranslator::Translate against the hit built by hand", "client update", "BM_TranslateClientUpdate", "BM_ClientUpdateByHand", None, "time", "<= 1.5x"),
    ("analytics translators, N threads against N x 1 thread", "N = 8", "BM_TranslateTranslatorPerThread/real_time/threads:8", "BM_TranslateTranslatorPerThread/real_time/threads:1", None, "scaling", ">= 0.75"),
    *PROGRAM_ROWS,
]


def medians(run):
    found = {}
    for bench in run["benchmarks"]:
        if bench.get("aggregate_name", "median") != "median":
            continue
        name = bench.get("run_name", bench["name"])
        found[name] = bench
    return found


def ns(bench):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[bench.get("time_unit", "ns")]
    return bench["real_time"] * scale


def show(nanoseconds):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if nanoseconds >= size:
            return f"{nanoseconds / size:.3g} {unit}"
    return f"{nanoseconds:.3g} ns"


# For each way a ratio is read: whether a higher ratio is the better one.
HIGHER_IS_BETTER = {"time": False, "per-byte": False, "per-parameter": False, "rate": True, "scaling": True,
                    "per-thread": True, "per-thread-cpu": True}


def threads_of(name):
    return int(name.rsplit("threads:", 1)[1])


def ratio_of(how, ours, peer):
    """The row's ratio of two results, and how it reads."""
    ratio = ns(ours) / ns(peer)
    if how == "time":
        return ratio, (f"{1 / ratio:.2f}x faster" if ratio < 1 else f"{ratio:.2f}x the peer's time")
    if how == "per-byte":
        ratio = (ns(ours) / ours.get("bytes", 1)) / (ns(peer) / peer.get("bytes", 1))
        return ratio, f"{ratio:.2f}x the cost per byte"
    if how == "per-parameter":
        ratio = (ns(ours) / ours["parameters"]) / (ns(peer) / peer["parameters"])
        return ratio, f"{ratio:.2f}x the cost per parameter"
    if how == "rate":
        ratio = ours["items_per_second"] / peer["items_per_second"]
        return ratio, f"{ratio:.2f}x the events per second"
    if how == "per-thread":  # N threads' rate per thread against one thread's
        ratio = ours["items_per_second"] / threads_of(ours.get("run_name", ours["name"])) / peer["items_per_second"]
        return ratio, f"{ratio:.2f} of one thread's rate per thread"
    if how == "per-thread-cpu":  # the processor time an event takes on one thread against on N
        ratio = peer["cpu_time"] / ours["cpu_time"]
        return ratio, f"{ratio:.2f} of one thread's rate per thread, in CPU time"
    # scaling: N threads' total against N times one thread's
    ratio = ours["items_per_second"] / (8 * peer["items_per_second"])
    return ratio, f"{ratio:.2f} of linear"


def fastest(found, names):
    """The fastest present result of the names (one name or several), or None."""
    names = (names,) if isinstance(names, str) else names
    present = [found[name] for name in names if name in found]
    return min(present, key=ns) if present else None


def label_of(peer, names):
    if isinstance(names, str) or peer is None:
        return ""
    return " (peer: " + peer.get("run_name", peer["name"]).split("/")[0].removeprefix("BM_Md5OpenSsl").removeprefix("BM_") + ")"


# The 32-bit build's rows: (job, shapes [(input, 32-bit name, other name)], against, goal), where
# `against` is "64-bit" (the same benchmark in the 64-bit run; goal: within 1.5x) or "Windows API"
# (the peer in the 32-bit run; goal: faster). Each row is judged on its worst shape.
WIN32_TEXT_SHAPES = (("mixed script", 0), ("ASCII-heavy runs", 1), ("script change every word", 2))


def win32_rows():
    hits = [(shape, ours, ours) for shape, ours, _ in HIT_SHAPES]
    hits_api = [(shape, ours, ours.replace("BM_EncodeQueryString", "BM_UrlEscapeW"))
                for shape, ours, _ in HIT_SHAPES]
    rows = [("hit encoding, 14 parameters", hits, "64-bit", 1.5),
            ("the hit's bytes copied into a new string (the encoder's limit: one allocation)",
             [("typical hit", "BM_MemcpyOfTheHit", "BM_MemcpyOfTheHit")], "64-bit", None),
            ("hit encoding, 14 parameters, against UrlEscapeW", hits_api, "Windows API", 1.0)]
    for size, arg in INI_SIZES[:2]:
        for ours in ("BM_IniOwn", "BM_IniOwnCreatingLookup"):
            kind = "own lookup" if ours == "BM_IniOwn" else "creating lookup"
            rows.append((f"ini parse + 1,000 lookups ({kind})",
                         [(f"{size}, {shape.replace('_', ' ')}", f"{ours}/{shape}/{arg}", f"{ours}/{shape}/{arg}")
                          for shape in INI_SHAPES], "64-bit", 1.5))
        rows.append(("ini parse alone",
                     [(f"{size}, {shape.replace('_', ' ')}", f"BM_IniParseOnly/{shape}/{arg}",
                       f"BM_IniParseOnly/{shape}/{arg}") for shape in INI_SHAPES], "64-bit", None))
        rows.append(("ini load of the state file + 1,000 lookups, against GetPrivateProfileStringW",
                     [(f"{size}, state file on disk", f"BM_IniLoadOwn/state/{arg}",
                       f"BM_IniGetPrivateProfileString/state/{arg}")], "Windows API", 1.0))
    for size, arg in (("1 KiB", 1024), ("1 MiB", 1048576)):
        codec = [(f"{size}, {shape}", f"BM_Utf16ToUtf8CodecShaped/bytes:{arg}/shape:{number}",
                  f"BM_Utf16ToUtf8CodecShaped/bytes:{arg}/shape:{number}") for shape, number in WIN32_TEXT_SHAPES]
        rows.append(("UTF-16 to UTF-8, portable codec", codec, "64-bit", 1.5))
        rows.append(("UTF-16 to UTF-8, portable codec, against WideCharToMultiByte",
                     [(shape, ours, other.replace("Codec", "WideCharToMultiByte")) for shape, ours, other in codec],
                     "Windows API", 1.0))
    md5_sizes = (("20 B", 20), ("32 B", 32), ("64 B", 64), ("4 KiB", 4096), ("1 MiB", 1048576))
    rows.append(("MD5", [(size, f"BM_Md5Own/{arg}", f"BM_Md5Own/{arg}") for size, arg in md5_sizes]
                 + [("firmware pieces", "BM_Md5OwnFirmwarePieces", "BM_Md5OwnFirmwarePieces")], "64-bit", 1.5))
    rows.append(("MD5, against CryptoAPI's CALG_MD5",
                 [(size, f"BM_Md5Own/{arg}", f"BM_Md5CryptoApi/{arg}") for size, arg in md5_sizes]
                 + [("firmware pieces", "BM_Md5OwnFirmwarePieces", "BM_Md5CryptoApiFirmwarePieces")],
                 "Windows API", 1.0))
    return rows


def print_win32_table(found32, found64, missing):
    print()
    print("The 32-bit Windows build, under Wine, in the same run of scripts/bench:")
    print()
    print("| job | input | 32-bit | against | ratio | goal | met |")
    print("|---|---|---|---|---|---|---|")
    for job, shapes, against, limit in win32_rows():
        measured = []
        for shape, ours_name, other_name in shapes:
            ours = found32.get(ours_name)
            other = (found64 if against == "64-bit" else found32).get(other_name)
            if ours is None or other is None:
                missing.append(ours_name if ours is None else other_name)
                continue
            measured.append((ns(ours) / ns(other), shape, ours, other))
        if len(measured) < len(shapes):
            continue
        ratio, shape, ours, other = max(measured, key=lambda item: item[0])
        if len(shapes) > 1:
            shape = f"worst of {len(shapes)}: {shape}"
        if limit is None:
            versus, goal = f"64-bit {show(ns(other))}", "for reference"
        elif against == "64-bit":
            versus, goal = f"64-bit {show(ns(other))}", "<= 1.5x the 64-bit time"
        else:
            peer = other.get("run_name", other["name"]).split("/")[0].removeprefix("BM_")
            versus, goal = f"{peer} {show(ns(other))}", "faster than the Windows API"
        reading = f"{ratio:.2f}x" if ratio >= 1 else f"{ratio:.2f}x ({1 / ratio:.1f}x faster)"
        if limit is None:
            met = "-"
        else:
            met = "yes" if (ratio <= limit if against == "64-bit" else ratio < limit) else "**no**"
        print(f"| {job} | {shape} | {show(ns(ours))} | {versus} | {reading} | {goal} | {met} |")


def main():
    with open(sys.argv[1], encoding="utf-8") as file:
        run = json.load(file)
    found = medians(run)
    context = run.get("context", {})
    print(f"Machine: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz, load {context.get('load_avg', '?')}; {context.get('date', '')}")
    print()
    print("| job | input | ours | peer | limit | ours / peer | ours / limit | reading | goal |")
    print("|---|---|---|---|---|---|---|---|---|")
    missing = []
    for job, label, ours_name, peer_name, limit_name, how, goal in ROWS:
        if isinstance(how, tuple) and how[0] == "less":  # ours less a step it must take, against the peer
            ours, peer, step = found.get(ours_name), found.get(peer_name), found.get(how[1])
            if ours is None or peer is None or step is None:
                missing.append(ours_name if ours is None else peer_name if peer is None else how[1])
                continue
            ratio = (ns(ours) - ns(step)) / ns(peer)
            print(f"| {job} | {label} | {show(ns(ours) - ns(step))} | {show(ns(peer))} | - | {ratio:.2f} | - | "
                  f"{ratio:.2f}x the peer's time | {goal} |")
            continue
        if isinstance(how, tuple):  # own work: ours less its start-up and the peer, against the peer
            ours, peer, start = found.get(ours_name), found.get(peer_name), found.get(how[1])
            if ours is None or peer is None or start is None:
                missing.append(ours_name if ours is None else peer_name if peer is None else how[1])
                continue
            ratio = (ns(ours) - ns(start) - ns(peer)) / ns(peer)
            print(f"| {job} | {label} | {show(ns(ours))} | {show(ns(peer))} | - | {ratio:.2f} | - | "
                  f"{ratio:.2f}x the translations' time | {goal} |")
            continue
        # The inputs the row is judged on: one, or several shapes of which the worst counts.
        if label == PER_THREAD:
            counts = sorted({threads_of(name) for name in found if name.startswith(ours_name + "/real_time/threads:")} - {1})
            shapes = [(f"{count} threads", f"{ours_name}/real_time/threads:{count}", f"{ours_name}/real_time/threads:1")
                      for count in counts]
            if not shapes:
                missing.append(ours_name + "/real_time/threads:N")
                continue
        elif isinstance(label, list):
            shapes = label
        else:
            shapes = [(label, ours_name, peer_name)]
        measured = []
        for shape, ours_of_shape, peer_of_shape in shapes:
            ours, peer = found.get(ours_of_shape), fastest(found, peer_of_shape)
            if ours is None or peer is None:
                missing.append(ours_of_shape if ours is None else str(peer_of_shape))
                continue
            ratio, reading = ratio_of(how, ours, peer)
            measured.append((ratio, reading, shape, ours, peer, peer_of_shape))
        if len(measured) < len(shapes):
            continue
        pick = min if HIGHER_IS_BETTER[how] else max
        ratio, reading, shape, ours, peer, peer_of_shape = pick(measured, key=lambda item: item[0])
        if len(shapes) > 1:
            shape = f"worst of {len(shapes)}: {shape}"
        shape += label_of(peer, peer_of_shape)
        limit = found.get(limit_name) if limit_name else None
        limit_text = show(ns(limit)) if limit else "-"
        limit_ratio = f"{ns(ours) / ns(limit):.1f}" if limit else "-"
        print(f"| {job} | {shape} | {show(ns(ours))} | {show(ns(peer))} | {limit_text} | {ratio:.2f} | {limit_ratio} | {reading} | {goal} |")
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as file:
            print_win32_table(medians(json.load(file)), found, missing)
    if missing:
        print(f"bench_table: no results for {', '.join(missing)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
