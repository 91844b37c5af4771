"""The Markdown table of a benchmark run: one row per job and input, from the medians."""
import json
import sys

INI_SIZES = (("4 KiB", 4096), ("256 KiB", 262144), ("16 MiB", 16777216), ("64 MiB", 67108864))
# The ini benchmarks' input shapes (bench/ini_parse_bench.cpp): the project's state file and the
# shaped ones.
INI_SHAPES = ("state", "in_order", "reverse", "shuffled", "few_large_tables")

# job, input, ours, peer, limit (benchmark names, None when there is none), how ratio is read, goal
ROWS = [
    ("hit encoding, 14 parameters", "typical hit", "BM_EncodeQueryString", "BM_CurlEasyEscape", "BM_MemcpyOfTheHit", "time", ">= 20x faster than curl"),
    # The ini rows run on every shape ({shape} in the names) and show the worst; the peer is the
    # faster of inih's two maps on that shape ("|" between the names).
    *[("ini parse + 1,000 lookups (own lookup)", size, f"BM_IniOwn/{{shape}}/{arg}", f"BM_IniInihMap/{{shape}}/{arg}|BM_IniInihUnorderedMap/{{shape}}/{arg}", f"BM_IniMemcpy/{arg}", "time", ">= 2x faster than inih")
      for size, arg in INI_SIZES],
    *[("ini parse + 1,000 lookups (creating lookup)", size, f"BM_IniOwnCreatingLookup/{{shape}}/{arg}", f"BM_IniInihMap/{{shape}}/{arg}|BM_IniInihUnorderedMap/{{shape}}/{arg}", f"BM_IniMemcpy/{arg}", "time", ">= 2x faster than inih")
      for size, arg in INI_SIZES],
    ("ini cost per byte, 16 MiB against 256 KiB", "parse + lookups", "BM_IniOwn/{shape}/16777216", "BM_IniOwn/{shape}/262144", None, "per-byte", "<= 1.3x"),
    ("ini cost per byte, 64 MiB against 256 KiB", "parse + lookups", "BM_IniOwn/{shape}/67108864", "BM_IniOwn/{shape}/262144", None, "per-byte", "<= 1.3x"),
    *[("UTF-16 to UTF-8, portable codec", size, f"BM_Utf16ToUtf8Codec/{arg}", f"BM_Utf16ToUtf8Icu/{arg}", f"BM_Utf16ToUtf8Memcpy/{arg}", "time", ">= 1.5x faster than ICU")
      for size, arg in (("1 KiB", 1024), ("1 MiB", 1048576))],
    ("UTF-16 to UTF-8, portable codec", "1 KiB, 64 texts in turn", "BM_Utf16ToUtf8CodecVaried", "BM_Utf16ToUtf8IcuVaried", "BM_Utf16ToUtf8Memcpy/1024", "time", "for reference"),
    *[("UTF-16 to UTF-8, to_narrow against the codec", size, f"BM_Utf16ToUtf8ToNarrow/{arg}", f"BM_Utf16ToUtf8Codec/{arg}", f"BM_Utf16ToUtf8Memcpy/{arg}", "time", "<= 1.2x the codec's time")
      for size, arg in (("1 KiB", 1024), ("1 MiB", 1048576))],
    ("host event line cost per parameter, 100,000 against 1,000", "parse + translate + output", "BM_EventLineParameters/100000", "BM_EventLineParameters/1000", None, "per-parameter", "<= 1.5x"),
    ("ZorbelTranslator::Translate against CreateZorbelEvent alone", "1 thread", "BM_Translate/real_time/threads:1", "BM_CreateZorbelEvent/real_time/threads:1", None, "time", "<= 1.2x (overhead < 20%)"),
    ("telemetry translators, 8 threads, events/s", "8 threads", "BM_Translate/real_time/threads:8", "BM_CreateZorbelEvent/real_time/threads:8", None, "rate", ">= 0.5x the stand-in; above one thread's total"),
    ("telemetry translators, 8 threads against 1 thread", "events/s", "BM_Translate/real_time/threads:8", "BM_Translate/real_time/threads:1", None, "rate", ">= 1x"),
    ("State::load against the ini load of the same file", "150 + 150 parts", "BM_StateLoad", "BM_IniLoadOfTheStateFile", None, "time", "<= 2x"),
    ("NextRandom64 against a bare std::ranlux48 draw", "1 thread", "BM_NextRandom64/threads:1", "BM_Ranlux48UniformUnlocked", None, "time", "<= 1.3x"),
    *[("MD5 against OpenSSL", size, f"BM_Md5Own/{arg}", f"BM_Md5OpenSsl/{arg}", None, "time", goal)
      for size, arg, goal in (("64 B", 64, "faster"), ("4 KiB", 4096, "for reference"), ("1 MiB", 1048576, ">= 0.9x throughput"))],
    ("cached fingerprint against critical section + 48-byte copy", "cached call", "BM_CachedCall", "BM_CriticalSectionAndCopy48", None, "time", "<= 2x"),
    ("GaTranslator::Translate against the hit built by hand", "client update", "BM_TranslateClientUpdate", "BM_ClientUpdateByHand", None, "time", "<= 1.5x"),
    ("analytics translators, N threads against N x 1 thread", "N = 8", "BM_TranslateTranslatorPerThread/real_time/threads:8", "BM_TranslateTranslatorPerThread/real_time/threads:1", None, "scaling", ">= 0.75"),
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


def cost(ours, peer, how):
    """How much worse ours is than the peer on one input: higher is worse, for every kind of row."""
    if how == "per-byte":
        return (ns(ours) / ours.get("bytes", 1)) / (ns(peer) / peer.get("bytes", 1))
    if how == "time":
        return ns(ours) / ns(peer)
    return 0


def worst_shape(found, ours_name, peer_name, how):
    """(shape, ours, peer) of the row's worst shape, ("", ours, peer) for a row of one input; the
    peer the fastest of its alternatives; None when a result is missing."""
    shapes = INI_SHAPES if "{shape}" in ours_name else ("",)
    worst = None
    for shape in shapes:
        ours = found.get(ours_name.replace("{shape}", shape))
        peers = [found.get(name.replace("{shape}", shape)) for name in peer_name.split("|")]
        if ours is None or None in peers:
            return None
        peer = min(peers, key=ns)
        if worst is None or cost(ours, peer, how) > cost(worst[1], worst[2], how):
            worst = (shape, ours, peer)
    return worst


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
        limit = found.get(limit_name) if limit_name else None
        picked = worst_shape(found, ours_name, peer_name, how)
        if picked is None:
            missing.append(ours_name.replace("{shape}", "*"))
            continue
        shape, ours, peer = picked
        if shape:
            label = f"{label}, worst: {shape.replace('_', ' ')}"
        ratio = ns(ours) / ns(peer)
        if how == "time":
            reading = f"{1 / ratio:.2f}x faster" if ratio < 1 else f"{ratio:.2f}x the peer's time"
        elif how == "per-byte":
            ratio = (ns(ours) / ours.get("bytes", 1)) / (ns(peer) / peer.get("bytes", 1))
            reading = f"{ratio:.2f}x the cost per byte"
        elif how == "per-parameter":
            ratio = (ns(ours) / ours["parameters"]) / (ns(peer) / peer["parameters"])
            reading = f"{ratio:.2f}x the cost per parameter"
        elif how == "rate":
            ratio = ours["items_per_second"] / peer["items_per_second"]
            reading = f"{ratio:.2f}x the events per second"
        else:  # scaling: N threads' total against N times one thread's
            ratio = ours["items_per_second"] / (8 * peer["items_per_second"])
            reading = f"{ratio:.2f} of linear"
        limit_text = show(ns(limit)) if limit else "-"
        limit_ratio = f"{ns(ours) / ns(limit):.1f}" if limit else "-"
        print(f"| {job} | {label} | {show(ns(ours))} | {show(ns(peer))} | {limit_text} | {ratio:.2f} | {limit_ratio} | {reading} | {goal} |")
    if missing:
        print(f"bench_table: no results for {', '.join(missing)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
