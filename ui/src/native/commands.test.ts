import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

import { COMMANDS } from './commands';

// The native binary prints its command table; the Linux build puts it here unless told otherwise.
const binary = process.env.NIMBRADOCK_BIN ?? resolve(__dirname, '../../../build/linux/src/main/nimbradock');
const required = process.env.NIMBRADOCK_REQUIRE_BIN === '1';
const available = existsSync(binary);

interface NativeCommand {
  name: string;
  runs: string;
  args: { key: string; type: string; optional: boolean }[];
  needsShell: boolean;
}

describe('command declarations', () => {
  it('finds the native binary when the test command requires it', () => {
    if (required) expect(available, `missing ${binary}`).toBe(true);
  });

  it.runIf(available)('match the native command table exactly', () => {
    const native = JSON.parse(execFileSync(binary, ['--command-table'], { encoding: 'utf8' })) as NativeCommand[];
    const fromNative = Object.fromEntries(
      native.map((c) => [
        c.name,
        {
          runs: c.runs,
          args: c.args.map((a) => (a.optional ? { key: a.key, type: a.type, optional: true } : { key: a.key, type: a.type })),
          ...(c.needsShell ? { needsShell: true } : {}),
        },
      ]),
    );
    expect(COMMANDS).toEqual(fromNative);
  });
});
