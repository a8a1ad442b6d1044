// Makes docs/demo-page.png, the README's picture: the replay page of the
// built-in demo at the step onto the route, with the agent's reasons in
// words and drawn over the scene, as headless Chromium shows it.
//
//   node docs/make-demo-picture.mjs <tolvarin-replay>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openChromium } from '../tools/replay/browser-test/chromium.mjs';

const tool = process.argv[2];
if (!tool) {
  console.error('usage: node docs/make-demo-picture.mjs <tolvarin-replay>');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvarin-picture-'));
const out = path.join(scratch, 'replay-out');
const run = spawnSync(tool, ['--out', out], { encoding: 'utf8' });
if (run.status !== 0) {
  console.error(run.stderr);
  process.exit(1);
}
const browser = await openChromium();
if (!browser) {
  console.error('make-demo-picture: no Chromium');
  process.exit(1);
}
try {
  await browser.open('file://' + path.join(out, 'index.html') + '#step=8');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const shot = await browser.send('Page.captureScreenshot', { format: 'png' });
  fs.writeFileSync(path.join(here, 'demo-page.png'), Buffer.from(shot.data, 'base64'));
  console.log('make-demo-picture: wrote ' + path.join(here, 'demo-page.png'));
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
