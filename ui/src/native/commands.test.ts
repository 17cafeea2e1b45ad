import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

import { COMMANDS, SHELL_COMMANDS } from './commands';

// The native binary prints its command table; the Linux build puts it here unless told otherwise.
const binary = process.env.NIMBRADOCK_BIN ?? resolve(__dirname, '../../../build/linux/src/app/nimbradock');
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
    const table = JSON.parse(execFileSync(binary, ['--command-table'], { encoding: 'utf8' })) as NativeCommand[];
    // The shell's rows are checked by name below; the simulated desktop's rows are for tests and
    // tools, never sent by the page.
    const native = table.filter((c) => !c.name.startsWith('shell:') && !c.name.startsWith('sim:'));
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

  it.runIf(available)('name every shell command the native table holds, and no other', () => {
    const table = JSON.parse(execFileSync(binary, ['--command-table'], { encoding: 'utf8' })) as NativeCommand[];
    const shellRows = table.map((c) => c.name).filter((name) => name.startsWith('shell:'));
    expect([...SHELL_COMMANDS].sort()).toEqual(shellRows.sort());
  });
});
