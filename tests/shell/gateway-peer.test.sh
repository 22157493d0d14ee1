#!/usr/bin/env bash
# The stand-alone gateway peer: prints its port, plays its script and logs what it got.
set -euo pipefail
peer="$OMBRIX_BUILD_DIR/tests/support/gateway-peer/gateway-peer"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cat >"$work/script.json" <<'JSON'
{"steps": [{"awaitType": "stop"},
           {"json": {"type": "final", "text": "안녕"}},
           {"close": 1000}]}
JSON
"$peer" --script "$work/script.json" --log "$work/log.jsonl" --once >"$work/out" &
pid=$!
for _ in $(seq 100); do [ -s "$work/out" ] && break; sleep 0.05; done
port=$(head -n1 "$work/out")
[[ "$port" =~ ^[0-9]+$ ]] || { echo "no port printed"; exit 1; }

# A minimal client in Python's standard library: handshake, one text frame, one binary
# frame, stop, then read the reply and answer the close.
python3 - "$port" <<'PY'
import base64, os, socket, struct, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=5)
key = base64.b64encode(os.urandom(16)).decode()
s.sendall(("GET /v1/dictate HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
head = b""
while b"\r\n\r\n" not in head:
    head += s.recv(1)
assert head.startswith(b"HTTP/1.1 101"), head
def frame(op, data):
    mask = os.urandom(4)
    return bytes([0x80 | op, 0x80 | len(data)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data))
s.sendall(frame(1, b'{"type":"start"}') + frame(2, b"\x01\x02\x03") + frame(1, b'{"type":"stop"}'))
def read(n):
    out = b""
    while len(out) < n:
        out += s.recv(n - len(out))
    return out
op, n = read(2)
assert op == 0x81, op
assert read(n).decode() == '{"text":"안녕","type":"final"}'
op, n = read(2)
assert op == 0x88 and struct.unpack(">H", read(n)[:2])[0] == 1000
s.sendall(frame(8, struct.pack(">H", 1000)))
PY

wait "$pid"
python3 - "$work/log.jsonl" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
kinds = [(l["event"], l.get("kind")) for l in lines]
assert kinds == [("open", None), ("frame", "text"), ("frame", "binary"), ("frame", "text"),
                 ("end", None)], kinds
assert lines[0]["connection"] == 1 and lines[0]["clockUs"] <= lines[1]["clockUs"]
assert lines[1]["text"] == '{"type":"start"}'
assert lines[2]["size"] == 3 and lines[2]["base64"] == "AQID"
assert lines[4]["clientCloseCode"] == 1000 and lines[4]["handshakeDone"]
PY
"$peer" --help | grep -q -- '--script FILE'
if "$peer" --script-json '{"steps":[{"bogus":1}]}' 2>/dev/null; then echo "bad script accepted"; exit 1; fi
echo ok
