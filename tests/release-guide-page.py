#!/usr/bin/env python3
"""Checks the guide's page in a release zip: the page must open on its own, from any
folder, with nothing beside it.

  tests/release-guide-page.py RELEASE.zip

- it is UTF-8 and says so;
- every src is a data URI (no picture read from docs/ or the network), and no
  stylesheet, script or style url() comes from elsewhere;
- every picture of the zip's docs/ folder is inside it, byte for byte;
- every link is to an anchor of the page itself or to a web address, and every anchor
  it links to exists;
- the guide's table of the distributed files (配布ファイル) names every file and folder
  of the zip, and nothing that is not in it.
Prints one line per fault and exits 1 when there is any.
"""
import base64
import hashlib
import re
import sys
import urllib.parse
import zipfile
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.srcs, self.hrefs, self.ids, self.links, self.charset = [], [], set(), [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if "src" in a:
            self.srcs.append((tag, a["src"] or ""))
        if tag == "a" and "href" in a:
            self.hrefs.append(a["href"] or "")
        if tag == "link" and "href" in a:
            self.links.append(a["href"] or "")
        if tag == "meta" and a.get("charset"):
            self.charset = a["charset"].lower()


def faults(zip_path):
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        pages = [n for n in names if n.count("/") == 1 and n.endswith("/README.ja.html")]
        if len(pages) != 1:
            return ["the zip holds no README.ja.html beside README.ja.md"]
        root = pages[0].split("/")[0]
        pictures = {n: z.read(n) for n in names
                    if n.startswith(root + "/docs/") and n.endswith((".svg", ".png"))}
        raw = z.read(pages[0])
        guide = z.read(root + "/README.ja.md").decode("utf-8", "replace")
        entries = [n[len(root) + 1:] for n in names if n.startswith(root + "/") and not n.endswith("/")]
    found = []
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        return [f"the page is not UTF-8: {e}"]
    page = Page()
    page.feed(text)
    if page.charset != "utf-8":
        found.append(f"the page declares the charset {page.charset!r}, not utf-8")

    embedded = set()
    for tag, src in page.srcs:
        m = re.match(r"data:([\w.+/-]+);base64,(.*)$", src, re.S)
        if not m:
            found.append(f"<{tag}> reads {src[:60]!r} from outside the page")
            continue
        embedded.add(hashlib.sha256(base64.b64decode(m.group(2))).hexdigest())
    for href in page.links:
        if not href.startswith("data:"):
            found.append(f"<link> reads {href[:60]!r} from outside the page")
    for url in re.findall(r"url\(\s*['\"]?([^'\")]*)", text):
        if not url.startswith("data:"):
            found.append(f"the style reads {url[:60]!r} from outside the page")
    if not pictures:
        found.append("the zip's docs/ holds no pictures")
    for name, data in sorted(pictures.items()):
        if hashlib.sha256(data).hexdigest() not in embedded:
            found.append(f"{name} is not inside the page")

    for href in page.hrefs:
        if href.startswith("#"):
            if urllib.parse.unquote(href[1:]) not in page.ids:
                found.append(f"the link {href} leads to no anchor of the page")
        elif not re.match(r"(https?|mailto):", href):
            found.append(f"the link {href!r} leads to a file beside the page")
    found += table_faults(guide, entries)
    return found


def table_faults(guide, entries):
    """The 配布ファイル table against the zip: `NAME` rows, a folder ending in a backslash."""
    m = re.search(r"^## 配布ファイル\n(.*?)^## ", guide, re.S | re.M)
    if not m:
        return ["the guide has no section 配布ファイル"]
    listed = [n.replace("\\", "/") for n in re.findall(r"^\| `([^`]+)` \|", m.group(1), re.M)]
    found = []
    for name in listed:
        if name.endswith("/"):
            if not any(e.startswith(name) for e in entries):
                found.append(f"the table lists {name}, which the zip does not hold")
        elif name not in entries:
            found.append(f"the table lists {name}, which the zip does not hold")
    for entry in entries:
        if entry not in listed and not any(n.endswith("/") and entry.startswith(n) for n in listed):
            found.append(f"the zip holds {entry}, which the table does not list")
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: release-guide-page.py RELEASE.zip", file=sys.stderr)
        return 2
    found = faults(sys.argv[1])
    for f in found:
        print(f)
    if not found:
        print("the guide's page holds its pictures and reads nothing from outside")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
