#!/usr/bin/python3
"""Trains the charset model ("CHAR") and the language model ("LANG") of the detection library on
texts that ship in Debian, and writes held-out samples for the tests.

Sources: the gettext catalogs under /usr/share/locale (dumped with msgunfmt; msgstr texts, and
the msgid texts for English) and the translated manual pages under /usr/share/man/<lang>
(manpages-de, -fr, -es, -it, -nl, -pt-br and those of other packages) with their mark-up
stripped. Files whose name hashes to 0 modulo 5 are held out of training and give the samples.
The charset model is trained on the texts transcoded with iconv into each charset it knows.

Usage: TrainModels.py <model folder> <held-out folder>
Writes charset.model (88,268 bytes), language.model (133,670 bytes) and, in the held-out
folder, <class>.txt with one UTF-8 sample per line.
"""
import collections
import glob
import gzip
import hashlib
import os
import re
import struct
import subprocess
import sys

MAX_TRAIN_BYTES = 1_500_000
SAMPLE_BYTES = 400
SAMPLES_PER_CLASS = 60

LANGUAGES = [  # (class id, class name, locale folders, man folders)
    (11, "catalan", ["ca"], []),
    (10, "dutch", ["nl"], ["nl"]),
    (1, "english", [], []),
    (2, "french", ["fr"], ["fr"]),
    (4, "german", ["de"], ["de"]),
    (7, "italian", ["it"], ["it"]),
    (-1, "other\\", ["sv", "da", "fi", "pl", "cs", "hu", "tr", "ro", "id", "sl", "hr", "eu",
                      "nb", "et", "lt"], []),
    (8, "portuguese", ["pt", "pt_BR"], ["pt", "pt_BR"]),
    (5, "spanish", ["es"], ["es"]),
]

# Texts of other scripts, for the "other" class of the charset model: (locales, charsets).
OTHER_SCRIPTS = [
    (["ru", "uk"], ["CP1251", "KOI8-R"]),
    (["pl", "cs", "hu"], ["ISO-8859-2", "CP1250"]),
    (["el"], ["ISO-8859-7"]),
    (["ja"], ["SHIFT_JIS", "EUC-JP"]),
    (["zh_CN"], ["GB2312"]),
    (["ko"], ["EUC-KR"]),
    (["tr"], ["ISO-8859-9"]),
]

CHARSET_CLASSES = [(1252, "cp1252"), (850, "cp850"), (-1, "other"), (1201, "ucs2le"),
                   (65001, "utf8")]
CHARSET_ENTRIES = 12599
LANGUAGE_ENTRIES = 11128
PENALTY = -25


def held_out(path):
    return hashlib.md5(os.path.basename(path).encode()).digest()[0] % 5 == 0


def po_strings(mo_path, want_msgid):
    try:
        po = subprocess.run(["msgunfmt", "--no-wrap", mo_path], capture_output=True,
                            check=True).stdout.decode("utf-8", "replace")
    except (subprocess.CalledProcessError, OSError):
        return []
    out, current, field = [], [], None
    for line in po.splitlines() + [""]:
        match = re.match(r'^(msgid|msgstr(?:\[\d+\])?|msgctxt|msgid_plural) "(.*)"$', line)
        if match:
            if current and field == ("msgid" if want_msgid else "msgstr"):
                out.append("".join(current))
            field = "msgid" if match.group(1) == "msgid" else (
                "msgstr" if match.group(1).startswith("msgstr") else "other")
            current = [match.group(2)]
        elif line.startswith('"') and current is not None:
            current.append(line[1:-1])
        else:
            if current and field == ("msgid" if want_msgid else "msgstr"):
                out.append("".join(current))
            current, field = [], None
    texts = []
    for text in out:
        text = text.replace("\\n", " ").replace("\\t", " ").replace('\\"', '"')
        text = re.sub(r"%[-+0-9.]*[a-zA-Z]|\\.|[_&~](?=\w)", " ", text)
        # The catalog's header entry is not text of the language.
        if len(text) > 20 and "Project-Id-Version" not in text and "Content-Type:" not in text:
            texts.append(text)
    return texts


ROFF_KEEP = {"SH", "SS", "B", "I", "BR", "IR", "RB", "BI", "IB", "IP", "TP", "RI"}


def man_text(path):
    try:
        raw = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    except OSError:
        return ""
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError:
        text = raw.decode("latin-1")
    lines = []
    for line in text.splitlines():
        if line.startswith((".", "'")):
            parts = line[1:].split(None, 1)
            if not parts or parts[0] not in ROFF_KEEP or len(parts) < 2:
                continue
            line = parts[1].replace('"', " ")
        line = re.sub(r"\\f(\[[^]]*\]|\(..|.)|\\\(..|\\\*\(..|\\\*.|\\\[[^]]*\]|\\[&e\-|^0 ]|\\.",
                      " ", line)
        lines.append(line)
    return " ".join(lines)


def gather(locales, mans, english=False):
    """(training text, held-out text) for one class."""
    train, test = [], []
    sizes = [0, 0]
    files = []
    if english:
        files += [("mo", p) for p in sorted(glob.glob("/usr/share/locale/de/LC_MESSAGES/*.mo"))]
        files += [("man", p) for p in sorted(glob.glob("/usr/share/man/man[1-8]/*"))[:3000]]
    for locale in locales:
        files += [("mo", p) for p in sorted(glob.glob(f"/usr/share/locale/{locale}/LC_MESSAGES/*.mo"))]
    for folder in mans:
        files += [("man", p) for p in sorted(glob.glob(f"/usr/share/man/{folder}/man[1-8]/*"))]
    for kind, path in files:
        side = 1 if held_out(path) else 0
        if sizes[side] >= MAX_TRAIN_BYTES * (1 if side == 0 else 0.3):
            continue
        if kind == "mo":
            text = " ".join(po_strings(path, english))
        else:
            text = man_text(path)
        text = re.sub(r"\s+", " ", text).strip()
        if not text:
            continue
        (test if side else train).append(text)
        sizes[side] += len(text.encode("utf-8"))
    return " ".join(train), test


def samples(texts):
    """Pieces of about SAMPLE_BYTES bytes, cut at words, at most five from one text."""
    out = []
    for text in texts:
        piece, taken = [], 0
        for word in text.split(" "):
            piece.append(word)
            if len(" ".join(piece).encode("utf-8")) >= SAMPLE_BYTES:
                out.append(" ".join(piece))
                piece, taken = [], taken + 1
                if taken == 5:
                    break
        if len(out) >= SAMPLES_PER_CLASS:
            return out[:SAMPLES_PER_CLASS]
    return out


def iconv(text, charset):
    result = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", charset],
                            input=text.encode("utf-8"), capture_output=True)
    return result.stdout


def lower_utf8(text):
    return text.lower().encode("utf-8")


def grams(data, size, marked_only):
    counts = collections.Counter(data[i:i + size] for i in range(len(data) - size + 1))
    if marked_only:
        counts = collections.Counter({g: c for g, c in counts.items()
                                      if any(b >= 0x80 or b in (0x00, 0x1B) for b in g)})
    return counts


def train(class_counts, entries, penalty_classes):
    """Weights per n-gram: the class's share of the n-gram's relative frequency, in percent."""
    totals = [sum(c.values()) or 1 for c in class_counts]
    all_grams = set()
    for counts in class_counts:
        all_grams.update(counts)
    scored = []
    for gram in all_grams:
        freqs = [class_counts[i][gram] / totals[i] for i in range(len(class_counts))]
        scored.append((sum(freqs), gram, freqs))
    scored.sort(key=lambda item: (-item[0], item[1]))
    rows = []
    for total, gram, freqs in scored[:entries]:
        weights = [int(100 * f / total) for f in freqs]
        for i in penalty_classes:
            if class_counts[i][gram] == 0:
                weights[i] = PENALTY
        rows.append((gram, weights))
    if len(rows) != entries:
        raise SystemExit(f"only {len(rows)} n-grams for {entries} entries")
    return rows


def write_model(path, tag, classes, gram_size, rows, trailing):
    out = bytearray()
    out += bytes([len(tag)]) + tag.encode() + bytes([2, len(classes)])
    for class_id, name in classes:
        out += struct.pack("<iB", class_id, len(name)) + name.encode()
    out += bytes([gram_size, 0]) + struct.pack("<I", len(rows))
    for gram, weights in sorted(rows):
        out += gram + struct.pack(f"<{len(weights)}b", *weights)
    out += bytes([5]) + struct.pack("<f", 0.005) + bytes([10] * len(classes)) + bytes([trailing])
    with open(path, "wb") as file:
        file.write(out)
    return len(out)


def main():
    model_folder, sample_folder = sys.argv[1], sys.argv[2]
    os.makedirs(sample_folder, exist_ok=True)
    corpora = []
    for class_id, name, locales, mans in LANGUAGES:
        text, test = gather(locales, mans, english=(class_id == 1))
        corpora.append(text)
        with open(os.path.join(sample_folder, name.rstrip("\\") + ".txt"), "w") as file:
            for sample in samples(test):
                file.write(sample + "\n")
        print(f"{name}: {len(text)} characters of training text", file=sys.stderr)

    language_counts = [grams(lower_utf8(text), 3, False) for text in corpora]
    other_index = [c[1] for c in LANGUAGES].index("other\\")
    penalised = [i for i in range(len(LANGUAGES)) if i != other_index]
    rows = train(language_counts, LANGUAGE_ENTRIES, penalised)
    size = write_model(os.path.join(model_folder, "language.model"), "LANG",
                       [(c[0], c[1]) for c in LANGUAGES], 3, rows, 10)
    print(f"language.model: {size} bytes", file=sys.stderr)

    western = " ".join(corpora[i] for i in range(len(LANGUAGES)) if i != other_index)
    others = []
    for locales, charsets in OTHER_SCRIPTS:
        text, _ = gather(locales, [])
        text = text[:MAX_TRAIN_BYTES // 3]
        others.append((text, charsets))
    other_utf8 = " ".join(text for text, _ in others)
    charset_bytes = {
        "cp1252": iconv(western, "CP1252"),
        "cp850": iconv(western, "CP850"),
        "other": b" ".join(iconv(text, charset) for text, charsets in others
                           for charset in charsets),
        "ucs2le": (western[:MAX_TRAIN_BYTES] + " " + other_utf8[:MAX_TRAIN_BYTES // 2]
                   ).encode("utf-16-le"),
        "utf8": (western + " " + other_utf8).encode("utf-8"),
    }
    charset_counts = [grams(charset_bytes[name], 2, True) for _, name in CHARSET_CLASSES]
    rows = train(charset_counts, CHARSET_ENTRIES, [])
    size = write_model(os.path.join(model_folder, "charset.model"), "CHAR", CHARSET_CLASSES, 2,
                       rows, 0)
    print(f"charset.model: {size} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
