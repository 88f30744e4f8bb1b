// What every web test shares: check() prints one "ok: ..." or "FAILED: ..." line per check and
// counts it; finish() prints the count and ends the process, failing if any check failed.
let passed = 0;
let failed = 0;

export function check(ok, what, detail = '') {
  if (ok) {
    ++passed;
    console.log(`ok: ${what}`);
  } else {
    ++failed;
    console.log(`FAILED: ${what}${detail ? ` (${detail})` : ''}`);
  }
  return ok;
}

export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
