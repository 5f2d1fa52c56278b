#!/usr/bin/env python3
"""A scriptable HTTP server for the lobby's download tests.

Listens on a free loopback port, prints "PORT PID" on its first line, and
answers by path:
  /len/N        N bytes with a Content-Length
  /lower/N      the same with lower-case header names
  /chunked      a chunked body: one chunk of "abcd", then the last chunk
  /close        no length: the body runs until the connection closes
  /status/N     status N with a short body
  /short        announces 100 bytes, sends 40 and closes
  /silent       announces 100 bytes, sends 10 and goes silent
  /silent-chunk a chunked body that goes silent after its first chunk
  /slow/N       N bytes in pieces of 1000 with a pause between them
  /stats/G.php?UserName=U  a statistics page for player U at game G (a
                comment names both as they came, URL-encoded)
  /endless      no length: a body that never ends
  /huge         announces 2^48-1 bytes and sends without end
  /drip         announces 100 bytes and sends one every 0.2 s
  /chunk-end    a chunked body whose last chunk comes without the blank
                line after it; the connection then stays open
  /bad-chunk    a chunked body whose size line holds no digits
  /processing   an interim "102 Processing" answer every 20 ms, no other
  /header-drip  a status line, then one header line every 20 ms
  /header-flood a status line, then 5-byte header lines without end
  /header-huge  an answer of 10 bytes whose headers hold 40,000 bytes
  /trickle/N    N bytes with a Content-Length, 10 bytes every 50 ms
  /locs/V/serverLoc/serverLocs.txt  a server-location file: V "full"
                gives [aim] and [kestovar], "no-aim" only [kestovar]
  anything else ending in .SUI: 1000 bytes with a Content-Length, and
  NAME.SUI.sha256 its listing ("DIGEST SIZE NAME"); a package whose name
  starts with "damaged" has one byte flipped against its listing, with
  "unlisted" it has no listing, with "oversized" its listing names 2^40
  bytes, with "elsewhere" its listing is for another file, with "huge" it
  is sent as /huge; a listing asked for a name that starts with
  "forbidden" is answered 403, with "broken" 500, with "page" a 200 HTML
  page (also at /page), with "moved" a redirect to that page, with "empty"
  an empty 200 body, with "partial" its listing as a 206 part; with
  "relisted" a 302 and with "rehomed" a 301 to /moved/NAME.SUI.sha256,
  which is a listing that contradicts the package for "relisted" and its
  true listing for "rehomed"; a listing asked for a name that starts with
  "dripping" gets a status line and then a header line every 20 ms, with
  "stalled" 50 bytes of an announced 100 and then silence, with "flooded"
  header lines without end. Names in paths are unescaped.
Bodies are the bytes i % 251.

Given a folder (the first argument), it is a plain download site instead:
each path is the file at that path below the folder, with a Content-Length,
and anything else is 404.
"""
import hashlib
import os
import socketserver
import sys
import time
from html import escape
from http.server import BaseHTTPRequestHandler
from urllib.parse import unquote, unquote_plus


STATS_PAGE = """<html><body><!-- asked for UserName={query} game={game} -->
<h2>{title}</h2>
<p><b>{player}</b> at {title}: 12 plays this week</p>
<table border="1" cellpadding="4">
<tr><td><b>Coins played</b></td><td>540</td></tr>
<tr><td><b>Coins won</b></td><td>615</td></tr>
<tr><td><b>Biggest win</b></td><td>250 coins on three sevens</td></tr>
<tr><td><b>Longest session</b></td><td>1 hour 20 minutes</td></tr>
</table>
<p>Lucky streak: 3 wins in a row on Tuesday.</p>
</body></html>"""


LOCATIONS = {
    "full": "[aim]\nserver=aim.example\nport=9200\n[kestovar]\nserver=lobby.example\nport=9100\n",
    "no-aim": "[kestovar]\nserver=lobby.example\nport=9100\n",
}


CYCLE = bytes(range(251))


def pattern(count):
    """The bytes i % 251: whole cycles repeated, as megabytes are asked for."""
    return (CYCLE * (count // len(CYCLE) + 1))[:count]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, status, fields):
        lines = ["HTTP/1.1 %d X" % status] + ["%s: %s" % f for f in fields]
        self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode())
        self.wfile.flush()

    def endless(self, fields):
        self.head(200, fields)
        block = pattern(65536)
        try:
            while True:
                self.wfile.write(block)
        except OSError:
            pass

    def repeat(self, piece, pause):
        """Sends the piece again and again, for at most a minute."""
        end = time.time() + 60
        try:
            while time.time() < end:
                self.wfile.write(piece)
                self.wfile.flush()
                time.sleep(pause)
        except OSError:
            pass

    def in_pieces(self, count, piece, pause):
        """Announces count bytes and sends them piece bytes at a time."""
        self.head(200, [("Content-Length", count), ("Content-Type", "text/plain")])
        body = pattern(count)
        for at in range(0, count, piece):
            self.wfile.write(body[at:at + piece])
            self.wfile.flush()
            time.sleep(pause)

    def page(self):
        body = b"<html><body>" + b"<p>Welcome to the download site.</p>" * 40 + b"</body></html>"
        self.head(200, [("Content-Length", len(body)), ("Content-Type", "text/html")])
        self.wfile.write(body)

    def package(self, name, listing, moved=False):
        body = pattern(1000)
        for prefix, status in (("relisted", 302), ("rehomed", 301)):
            if listing and name.startswith(prefix) and not moved:
                location = "/moved/%s.sha256" % name
                return self.head(status, [("Location", location), ("Content-Length", 0)])
        if listing and name.startswith("dripping"):
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            return self.repeat(b"X-Wait: 1\r\n", 0.02)
        if listing and name.startswith("stalled"):
            self.head(200, [("Content-Length", 100), ("Content-Type", "text/plain")])
            self.wfile.write(b"0" * 50)
            self.wfile.flush()
            return time.sleep(60)
        if listing and name.startswith("flooded"):
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            return self.repeat(b"X:1\r\n" * 4096, 0)
        if listing:
            for prefix, status in (("unlisted", 404), ("forbidden", 403), ("broken", 500)):
                if name.startswith(prefix):
                    self.head(status, [("Content-Length", 5), ("Content-Type", "text/html")])
                    return self.wfile.write(b"error")
            if name.startswith("page"):
                return self.page()
            if name.startswith("moved"):
                return self.head(302, [("Location", "/page"), ("Content-Length", 0)])
            if name.startswith("empty"):
                return self.head(200, [("Content-Length", 0), ("Content-Type", "text/plain")])
            size = 1 << 40 if name.startswith("oversized") else len(body)
            listed = "other.SUI" if name.startswith("elsewhere") else name
            digest = hashlib.sha256(body[1:] if name.startswith("relisted") else body).hexdigest()
            text = ("%s %d %s\n" % (digest, size, listed)).encode()
            status = 206 if name.startswith("partial") else 200
            self.head(status, [("Content-Length", len(text)), ("Content-Type", "text/plain")])
            return self.wfile.write(text)
        if name.startswith("huge"):
            return self.endless([("Content-Length", (1 << 48) - 1)])
        if name.startswith("damaged"):
            body = body[:500] + bytes([body[500] ^ 4]) + body[501:]
        self.head(200, [("Content-Length", len(body)), ("Content-Type", "application/octet-stream")])
        self.wfile.write(body)

    def site_file(self):
        path = os.path.normpath(unquote_plus(self.path.split("?", 1)[0]).lstrip("/"))
        full = os.path.join(SITE, path)
        if path.startswith("..") or not os.path.isfile(full):
            return self.head(404, [("Content-Length", 0)])
        with open(full, "rb") as file:
            body = file.read()
        self.head(200, [("Content-Length", len(body)), ("Content-Type", "application/octet-stream")])
        self.wfile.write(body)

    def do_GET(self):
        if SITE:
            self.close_connection = True
            return self.site_file()
        parts = self.path.strip("/").split("/")
        kind = parts[0]
        number = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
        self.close_connection = True
        name = unquote(parts[-1])
        if kind == "page":
            return self.page()
        if name.upper().endswith(".SUI") or name.upper().endswith(".SUI.SHA256"):
            self.package(name.rsplit(".", 1)[0] if name.endswith(".sha256") else name, name.endswith(".sha256"),
                         kind == "moved")
        elif kind == "len":
            self.head(200, [("Content-Length", number), ("Content-Type", "application/octet-stream")])
            self.wfile.write(pattern(number))
        elif kind == "lower":
            self.head(200, [("content-length", number), ("content-type", "text/plain")])
            self.wfile.write(pattern(number))
        elif kind == "chunked":
            self.head(200, [("Transfer-Encoding", "chunked"), ("Content-Type", "text/plain")])
            self.wfile.write(b"4\r\nabcd\r\n0\r\n\r\n")
        elif kind == "close":
            self.head(200, [("Content-Type", "text/html"), ("Connection", "close")])
            self.wfile.write(pattern(3000))
        elif kind == "status":
            self.head(number, [("Content-Length", 5), ("Content-Type", "text/plain")])
            self.wfile.write(b"error")
        elif kind == "short":
            self.head(200, [("Content-Length", 100), ("Content-Type", "text/plain")])
            self.wfile.write(pattern(40))
        elif kind == "silent":
            self.head(200, [("Content-Length", 100), ("Content-Type", "text/plain")])
            self.wfile.write(pattern(10))
            self.wfile.flush()
            time.sleep(60)
        elif kind == "silent-chunk":
            self.head(200, [("Transfer-Encoding", "chunked"), ("Content-Type", "text/plain")])
            self.wfile.write(b"4\r\nabcd\r\n")
            self.wfile.flush()
            time.sleep(60)
        elif kind == "slow":
            self.in_pieces(number, 1000, 0.02)
        elif kind == "endless":
            self.endless([("Content-Type", "text/html"), ("Connection", "close")])
        elif kind == "huge":
            self.endless([("Content-Length", (1 << 48) - 1), ("Content-Type", "text/plain")])
        elif kind == "drip":
            self.in_pieces(100, 1, 0.2)
        elif kind == "chunk-end":
            self.head(200, [("Transfer-Encoding", "chunked"), ("Content-Type", "text/plain")])
            self.wfile.write(b"4;note=x\r\nabcd\r\n3\r\nefg\r\n0\r\n")
            self.wfile.flush()
            time.sleep(60)
        elif kind == "bad-chunk":
            self.head(200, [("Transfer-Encoding", "chunked"), ("Content-Type", "text/plain")])
            self.wfile.write(b"4\r\nabcd\r\nzz\r\nefg\r\n0\r\n\r\n")
        elif kind == "processing":
            self.repeat(b"HTTP/1.1 102 Processing\r\n\r\n", 0.02)
        elif kind == "header-drip":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            self.repeat(b"X-Wait: 1\r\n", 0.02)
        elif kind == "header-flood":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            self.repeat(b"X:1\r\n" * 4096, 0)
        elif kind == "header-huge":
            self.head(200, [("X-Big", "a" * 40000), ("Content-Length", 10), ("Content-Type", "text/plain")])
            self.wfile.write(pattern(10))
        elif kind == "trickle":
            self.in_pieces(number, 10, 0.05)
        elif kind == "locs":
            text = LOCATIONS.get(parts[1] if len(parts) > 1 else "", "").encode()
            self.head(200, [("Content-Length", len(text)), ("Content-Type", "text/plain")])
            self.wfile.write(text)
        elif kind == "stats":
            game, _, query = parts[1].partition(".php?UserName=") if len(parts) > 1 else ("", "", "")
            player, title = unquote_plus(query), unquote_plus(game)
            body = STATS_PAGE.format(query=query, game=game, player=escape(player), title=escape(title)).encode()
            self.head(200, [("Content-Length", len(body)), ("Content-Type", "text/html")])
            self.wfile.write(body)
        else:
            self.head(404, [("Content-Length", 0)])


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up on a body it refused is expected


SITE = sys.argv[1] if len(sys.argv) > 1 else None

with Server(("127.0.0.1", 0), Handler) as server:
    print(server.server_address[1], os.getpid(), flush=True)
    # Ends by itself if the test forgets it.
    deadline = time.time() + 300
    server.timeout = 0.5
    while time.time() < deadline:
        server.handle_request()
