#!/usr/bin/python3
"""Signs NimbraDock releases for the updater.

  sign-release.py keygen --secret-key FILE --public-key FILE [--no-passphrase]
      Makes a key pair: the secret key (encrypted with a passphrase unless --no-passphrase) and
      the public key file; prints the public key text for the build setting
      NIMBRADOCK_UPDATE_PUBLIC_KEY.

  sign-release.py release --secret-key FILE --version VERSION --platform PLATFORM --url URL
                          --manifest FILE [--notes TEXT] INSTALLER
      Signs INSTALLER (writes INSTALLER.minisig) and enters it in the release manifest FILE for
      PLATFORM, at URL. A manifest of another version is started afresh; one of the same version
      keeps its other platforms, so a release for several platforms takes one call each.

  sign-release.py verify --public-key FILE INSTALLER
      Checks INSTALLER.minisig the way the updater does (for the release machine's own checks).

Keys and signatures are in the minisign formats (docs/updates.md): Ed25519, the file's BLAKE2b-512
hash signed ("ED"), and a trusted comment with the release's version and platform, which the
updater requires to match the manifest. The secret key is encrypted with scrypt from the
passphrase (asked on the terminal, or read from --passphrase-file). Uses Debian's
python3-cryptography and the standard library only."""

import argparse
import base64
import datetime
import getpass
import hashlib
import json
import os
import re
import secrets
import struct
import sys
import time

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey, Ed25519PublicKey

ED25519 = b"Ed"
PREHASHED = b"ED"
SCRYPT = b"Sc"
NO_KDF = b"\0\0"
BLAKE2B = b"B2"
# The scrypt cost written into encrypted keys (libsodium's "sensitive" limits: N = 2^20, r = 8, p = 1).
KDF_OPSLIMIT = 33554432
KDF_MEMLIMIT = 1073741824
SEMVER = re.compile(r"^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)"
                    r"(?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?"
                    r"(?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$")


class SigningError(Exception):
    pass


def key_id_text(key_id):
    return "%016X" % struct.unpack("<Q", key_id)[0]


def scrypt_parameters(opslimit, memlimit):
    """libsodium's mapping of its limits to scrypt's N (as log2), r and p."""
    opslimit = max(opslimit, 32768)
    r = 8
    if opslimit < memlimit // 32:
        p = 1
        max_n = opslimit // (r * 4)
    else:
        max_n = memlimit // (r * 128)
    n_log2 = 1
    while n_log2 < 63 and (1 << n_log2) <= max_n // 2:
        n_log2 += 1
    if opslimit >= memlimit // 32:
        p = min((opslimit // 4) // (1 << n_log2), 0x3FFFFFFF) // r
    return n_log2, r, max(p, 1)


def key_stream(passphrase, salt, opslimit, memlimit, length):
    n_log2, r, p = scrypt_parameters(opslimit, memlimit)
    return hashlib.scrypt(passphrase, salt=salt, n=1 << n_log2, r=r, p=p,
                          maxmem=130 * r * (1 << n_log2) + (1 << 20), dklen=length)


def xor(data, stream):
    return bytes(a ^ b for a, b in zip(data, stream))


def read_passphrase(args, confirm):
    if args.passphrase_file:
        with open(args.passphrase_file, "rb") as f:
            return f.read().rstrip(b"\r\n")
    first = getpass.getpass("Passphrase of the release key: ").encode()
    if confirm and getpass.getpass("The same passphrase again: ").encode() != first:
        raise SigningError("the passphrases differ")
    if not first:
        raise SigningError("an empty passphrase (use --no-passphrase for a key without one)")
    return first


def write_private(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(text)


def encode_lines(comment, data):
    return f"untrusted comment: {comment}\n{base64.b64encode(data).decode()}\n"


def decode_lines(path, kind):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if len(lines) < 2 or not lines[0].startswith("untrusted comment: "):
        raise SigningError(f"{path} is not a {kind} file")
    return base64.b64decode(lines[1], validate=True)


def keygen(args):
    for path in (args.secret_key, args.public_key):
        if os.path.exists(path):
            raise SigningError(f"{path} exists; a key is never overwritten")
    seed = secrets.token_bytes(32)
    private = Ed25519PrivateKey.from_private_bytes(seed)
    public = private.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    key_id = secrets.token_bytes(8)
    secret = seed + public
    checksum = hashlib.blake2b(ED25519 + key_id + secret, digest_size=32).digest()
    salt = secrets.token_bytes(32)
    plain = key_id + secret + checksum
    if args.no_passphrase:
        kdf, body = NO_KDF, plain
    else:
        kdf = SCRYPT
        body = xor(plain, key_stream(read_passphrase(args, True), salt, KDF_OPSLIMIT, KDF_MEMLIMIT, len(plain)))
    blob = ED25519 + kdf + BLAKE2B + salt + struct.pack("<QQ", KDF_OPSLIMIT, KDF_MEMLIMIT) + body
    write_private(args.secret_key, encode_lines("nimbradock release secret key", blob))
    public_text = encode_lines(f"minisign public key {key_id_text(key_id)}", ED25519 + key_id + public)
    with open(args.public_key, "x", encoding="utf-8") as f:
        f.write(public_text)
    print(base64.b64encode(public_text.encode()).decode())


def load_secret_key(args):
    blob = decode_lines(args.secret_key, "secret key")
    if len(blob) != 158 or blob[:2] != ED25519 or blob[4:6] != BLAKE2B:
        raise SigningError(f"{args.secret_key} is not an Ed25519 secret key")
    kdf, salt = blob[2:4], blob[6:38]
    opslimit, memlimit = struct.unpack("<QQ", blob[38:54])
    body = blob[54:]
    if kdf == SCRYPT:
        body = xor(body, key_stream(read_passphrase(args, False), salt, opslimit, memlimit, len(body)))
    elif kdf != NO_KDF:
        raise SigningError(f"{args.secret_key} uses an unknown key encryption")
    key_id, secret, checksum = body[:8], body[8:72], body[72:104]
    if hashlib.blake2b(ED25519 + key_id + secret, digest_size=32).digest() != checksum:
        raise SigningError("wrong passphrase, or the secret key is damaged")
    return key_id, Ed25519PrivateKey.from_private_bytes(secret[:32])


def file_hash(path):
    digest = hashlib.blake2b(digest_size=64)
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.digest()


def sign_file(key_id, private, path, version, platform):
    signature = private.sign(file_hash(path))
    trusted = "\t".join([f"timestamp:{int(time.time())}", f"file:{os.path.basename(path)}",
                         f"version:{version}", f"platform:{platform}"])
    comment_signature = private.sign(signature + trusted.encode())
    return (encode_lines(f"signature from nimbradock release key {key_id_text(key_id)}",
                         PREHASHED + key_id + signature)
            + f"trusted comment: {trusted}\n{base64.b64encode(comment_signature).decode()}\n")


def release(args):
    if not SEMVER.match(args.version):
        raise SigningError(f"{args.version!r} is not a semantic version")
    if not re.match(r"^https://[^/@\s]+(/\S*)?$", args.url):
        raise SigningError(f"{args.url!r} is not an https address")
    if not re.match(r"^[a-z0-9_-]+$", args.platform):
        raise SigningError(f"{args.platform!r} is not a platform name such as windows-x86_64")
    key_id, private = load_secret_key(args)
    signature = sign_file(key_id, private, args.installer, args.version, args.platform)
    with open(args.installer + ".minisig", "w", encoding="utf-8") as f:
        f.write(signature)
    manifest = {}
    if os.path.exists(args.manifest):
        with open(args.manifest, encoding="utf-8") as f:
            manifest = json.load(f)
    if manifest.get("version") != args.version:
        manifest = {"version": args.version, "platforms": {}}
    manifest["notes"] = args.notes if args.notes is not None else manifest.get("notes", "")
    manifest["pub_date"] = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0).isoformat().replace(
        "+00:00", "Z")
    manifest["platforms"][args.platform] = {"url": args.url, "size": os.path.getsize(args.installer),
                                            "signature": signature}
    with open(args.manifest + ".tmp", "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    os.replace(args.manifest + ".tmp", args.manifest)


def verify(args):
    public = decode_lines(args.public_key, "public key")
    with open(args.installer + ".minisig", encoding="utf-8") as f:
        lines = f.read().splitlines()
    if len(lines) != 4 or not lines[2].startswith("trusted comment: "):
        raise SigningError("the signature file is not one")
    sig = base64.b64decode(lines[1], validate=True)
    if public[2:10] != sig[2:10]:
        raise SigningError("signed by another key")
    key = Ed25519PublicKey.from_public_bytes(public[10:42])
    if sig[:2] != PREHASHED:
        raise SigningError("legacy signatures are not accepted; sign with the prehashed form")
    message = file_hash(args.installer)
    try:
        key.verify(sig[10:74], message)
        key.verify(base64.b64decode(lines[3], validate=True), sig[10:74] + lines[2][len("trusted comment: "):].encode())
    except InvalidSignature:
        raise SigningError("the signature does not verify") from None
    print(f"good signature: {lines[2][len('trusted comment: '):]}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    gen = commands.add_parser("keygen")
    gen.add_argument("--secret-key", required=True)
    gen.add_argument("--public-key", required=True)
    gen.add_argument("--no-passphrase", action="store_true", help="leave the secret key unencrypted (test keys)")
    gen.add_argument("--passphrase-file")
    rel = commands.add_parser("release")
    rel.add_argument("--secret-key", required=True)
    rel.add_argument("--passphrase-file")
    rel.add_argument("--version", required=True)
    rel.add_argument("--platform", required=True)
    rel.add_argument("--url", required=True)
    rel.add_argument("--manifest", required=True)
    rel.add_argument("--notes")
    rel.add_argument("installer")
    ver = commands.add_parser("verify")
    ver.add_argument("--public-key", required=True)
    ver.add_argument("installer")
    args = parser.parse_args()
    try:
        {"keygen": keygen, "release": release, "verify": verify}[args.command](args)
    except (SigningError, OSError, ValueError) as error:
        print(f"sign-release: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
