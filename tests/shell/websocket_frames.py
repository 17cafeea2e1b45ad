"""WebSocket frames as a browser page sends them, for the tests and benchmarks that talk to serve."""
import os
import struct


def masked_text_frame(text):
    """One final text frame carrying `text`, masked as every client frame must be."""
    payload = text.encode()
    mask = os.urandom(4)
    header = bytes([0x81])
    if len(payload) < 126:
        header += bytes([0x80 | len(payload)])
    elif len(payload) < 65536:
        header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
    else:
        header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
    # The whole payload as one integer: fast enough for the benchmarks' megabytes.
    key = (mask * (len(payload) // 4 + 1))[:len(payload)]
    masked = int.from_bytes(payload, "big") ^ int.from_bytes(key, "big")
    return header + mask + masked.to_bytes(len(payload), "big")
