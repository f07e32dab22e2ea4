#!/usr/bin/env python3
"""The scanner's tag readers over real media files, compared with Debian's python3-mutagen.

  realtags_compare.py <tagdump.exe> <folder of media files>

Runs tagdump (the scanner's own PrepareScannedFile) under Wine over the folder, reads the same
files with mutagen, and compares title, artist and album. mutagen's side goes through the
scanner's rules first, so that the comparison is exact: the tags in the scanner's order
(ID3v2, APEv2, ID3v1 for MP3 files; the ID3 chunk for WAV and AIFF; ASF), the file name when
no tag has a title, blanks trimmed, the first of several texts, 255 bytes at most, and
NormalizeTagText's letter-case and underscore rule. Videos are compared by title (their
artist and album are "Video" in the library whatever a tag says).

Prints how many files agree and every file that does not, with the reason. Fails when a file
disagrees without a known reason below, or a file listed below agrees again. Exits 77
(skipped) when the folder is absent.
"""
import os
import subprocess
import sys
import unicodedata

try:
    import mutagen
    import mutagen.apev2
    import mutagen.asf
    import mutagen.id3
except ImportError:
    sys.exit("realtags_compare: python3-mutagen is missing; ./scripts/setup.sh installs it")

# Files where the two readings differ for a reason that is not a fault of the scanner's.
CUT = ("the tag's size runs past the end of the file (a test file cut short): mutagen rejects the whole tag, "
       "the scanner keeps the whole frames the file holds")
KNOWN = {
    "beetbox+mediafile/test/rsrc/backup.wav":
        "RIFF INFO only (INAM, IART, IPRD): mutagen 1.46 reads no INFO list, the scanner does",
    "taglib+taglib/tests/data/compressed_id3_frame.mp3": CUT,
    "taglib+taglib/tests/data/compressed_id3_frame_invalid.mp3": CUT,
    "taglib+taglib/tests/data/excessive_alloc.mp3": CUT,
    "taglib+taglib/tests/data/w000.mp3": CUT,
    "taglib+taglib/tests/data/extended-header.mp3":
        "a v2.4 tag with an extended header that fills the file exactly: mutagen 1.46 fails to read it "
        "(it asks for more bytes than the file has), the scanner reads its well-formed frames",
}

AUDIO = {"mpa", "mp1", "mp2", "mp3", "wav", "snd", "aif", "aiff", "aifc", "au", "wma"}
VIDEO = {"avi", "mpg", "mpe", "m1v", "mpeg", "asf", "wmv", "mov", "qt"}


def clean(text):
    text = str(text).split("\0")[0].strip(" ")
    data = text.encode("utf-8", "surrogatepass")
    if len(data) > 255:
        data = data[:255]
        while True:
            try:
                return data.decode("utf-8")
            except UnicodeDecodeError:
                data = data[:-1]
    return text


def normalize(fields):
    """NormalizeTagText over title, artist and album together."""
    joined = " ".join(fields)
    if joined.count("_") >= 2:
        fields = [f.replace("_", " ") for f in fields]
    if not any("a" <= c <= "z" for c in joined):
        fields = [f.translate({c: c + 32 for c in range(ord("A"), ord("Z") + 1)}) for f in fields]
        joined = joined.translate({c: c + 32 for c in range(ord("A"), ord("Z") + 1)})
    if not any("A" <= c <= "Z" for c in joined):
        out = []
        for f in fields:
            chars = list(f)
            for i, c in enumerate(chars):
                if (i == 0 or chars[i - 1] == " ") and "a" <= c <= "z":
                    chars[i] = c.upper()
            out.append("".join(chars))
        fields = out
    return fields


def first(values):
    for v in values or []:
        t = clean(v)
        if t:
            return t
    return ""


def id3_fields(tags):
    def get(frame):
        f = tags.get(frame)
        return first(f.text) if f is not None and hasattr(f, "text") else ""
    return [get("TIT2"), get("TPE1"), get("TALB")]


def fill(into, found):
    return [a if a else b for a, b in zip(into, found)]


def mutagen_fields(path, ext):
    """Title, artist, album as mutagen reads them, in the scanner's order of tags."""
    fields = ["", "", ""]
    if ext in ("mp3", "mp2", "mp1", "mpa"):
        try:
            fields = fill(fields, id3_fields(mutagen.id3.ID3(path, load_v1=False)))
        except Exception:
            pass
        if ext == "mp3":
            try:
                ape = mutagen.apev2.APEv2(path)
                def a(key):
                    for k in ape.keys():
                        if k.lower() == key and ape[k].kind == mutagen.apev2.TEXT:
                            return first(list(ape[k]))
                    return ""
                fields = fill(fields, [a("title"), a("artist"), a("album")])
            except Exception:
                pass
            with open(path, "rb") as f:
                f.seek(0, 2)
                if f.tell() >= 128:
                    f.seek(-128, 2)
                    v1 = mutagen.id3.ParseID3v1(f.read(128))
                    if v1:
                        fields = fill(fields, [first(v1[k].text) if k in v1 else "" for k in ("TIT2", "TPE1", "TALB")])
        return fields
    if ext in ("wav", "aif", "aiff", "aifc", "wma", "wmv", "asf"):
        try:
            m = mutagen.File(path)
        except Exception:
            m = None
        tags = m.tags if m is not None else None
        if isinstance(tags, mutagen.id3.ID3):
            fields = id3_fields(tags)
        elif isinstance(tags, mutagen.asf.ASFTags):
            def g(name):
                return first([v.value if hasattr(v, "value") else v for v in tags.get(name, [])])
            fields = [g("Title"), g("Author"), g("WM/AlbumTitle")]
    return fields


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tool, folder = sys.argv[1], os.path.realpath(sys.argv[2])
    if not os.path.isdir(folder):
        print(f"realtags_compare: {folder} is absent: skipped")
        return 77
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="winedbg.exe=d")
    out = subprocess.run(["wine", tool, "Z:" + folder.replace("/", "\\")], env=env, stdout=subprocess.PIPE,
                         timeout=240, check=True).stdout.decode("utf-8")
    ours = {}
    for line in out.splitlines():
        cells = line.split("\t")
        ours[unicodedata.normalize("NFC", cells[0])] = cells
    agree, differ, stale = 0, [], []
    for rel in sorted(ours):
        cells = ours[rel]
        ext = rel.rsplit(".", 1)[-1].lower()
        video = cells[1] == "video"
        if cells[2] == "unstored":
            got = None
        else:
            got = cells[2:5]
        name = clean(os.path.basename(rel).rsplit(".", 1)[0])
        want = mutagen_fields(os.path.join(folder, rel), ext)
        if not want[0]:
            want[0] = name
        want = normalize(want)
        # An empty file cannot be identified: the scanner does not store it.
        if os.path.getsize(os.path.join(folder, rel)) == 0:
            want = None
        if video and want is not None:
            got, want = (got[:1] if got else None), want[:1]
        same = got == want
        if same:
            agree += 1
            if rel in KNOWN:
                stale.append(rel)
        else:
            differ.append((rel, got, want))
    print(f"{agree} of {len(ours)} media files agree with mutagen (title, artist, album; videos by title)")
    unexplained = []
    for rel, got, want in differ:
        reason = KNOWN.get(rel)
        print(f"  {rel}\n    scanner: {got}\n    mutagen: {want}\n    {reason or 'NO KNOWN REASON'}")
        if not reason:
            unexplained.append(rel)
    for rel in stale:
        print(f"  {rel}: agrees now; its known reason is out of date")
    print(f"{agree} passed, {len(unexplained) + len(stale)} failed")
    return 1 if unexplained or stale else 0


if __name__ == "__main__":
    sys.exit(main())
