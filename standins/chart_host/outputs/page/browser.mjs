// Headless Chromium (Debian's) driven through puppeteer-core, and the chart host run on sample
// data as the demo runs it, for the page's browser tests and its benchmark.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const chromiumPath = process.env.BRK_CHROMIUM || '/usr/bin/chromium';

// A browser with a fresh profile that it leaves behind on close(); it reaches for nothing on
// the network of its own accord.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brk-chromium-'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
  // Chromium's sandbox cannot run as root; as anyone else it stays on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

function run(program, args, options = {}) {
  const result = spawnSync(program, args, { encoding: 'utf8', ...options });
  if (result.error) throw new Error(`${program}: ${result.error.message}`);
  if (result.status !== 0) {
    throw new Error(`${path.basename(program)} ${args.join(' ')} exited ${result.status}: ${result.stderr}`);
  }
  return result.stdout;
}

// The native programs of a build, found in its bin folder.
export function programs(bin) {
  bin = path.resolve(bin);
  const study = ['BrackmoorZones.so', 'BrackmoorZones.dll'].map((f) => path.join(bin, f))
    .find((f) => fs.existsSync(f));
  return {
    chartHost: path.join(bin, 'chart_host'), makeSampleData: path.join(bin, 'make_sample_data'),
    zoneAdmin: path.join(bin, 'zone_admin'), reader: path.join(bin, 'BRKZoneReader.dll'), study,
  };
}

// A drive folder with the reader, a users file holding `login` and a zone file for the sample
// bars; the bars themselves beside it. Returns the paths.
export function makeSampleChart({ bin, folder, login, sampleArgs }) {
  folder = path.resolve(folder);
  const p = programs(bin);
  const [user, ...rest] = login.split('/');
  const zoneFile = rest.pop();
  const password = rest.join('/');
  fs.rmSync(folder, { recursive: true, force: true });
  const drive = path.join(folder, 'drive');
  fs.mkdirSync(path.join(drive, 'Brackmoor', 'zones'), { recursive: true });
  fs.mkdirSync(path.join(drive, 'work'), { recursive: true });
  fs.copyFileSync(p.reader, path.join(drive, 'Brackmoor', 'BRKZoneReader.dll'));
  const bars = path.join(folder, 'bars.csv');
  run(p.makeSampleData, ['--bars', bars, '--zones', path.join(drive, 'Brackmoor', 'zones', `${zoneFile}.csv`),
    ...sampleArgs]);
  run(p.zoneAdmin, ['--folder', path.join(drive, 'Brackmoor'), 'add-user', user, '--zones', zoneFile,
    '--iterations', '100000'], { input: `${password}\n` });
  return { drive, bars };
}

// Runs the chart host on `bars` from the drive's work folder; returns its summary line.
export function runChartHost({ bin, drive, bars, output, extra = [] }) {
  const p = programs(bin);
  return run(p.chartHost, ['--study', p.study, '--chart', path.resolve(bars), '--output', path.resolve(output), ...extra],
    { cwd: path.join(drive, 'work'), env: { ...process.env, BRACKMOOR_DRIVE_ROOT: path.resolve(drive) } }).trim();
}

// Opens `file` and collects what went wrong on the way: console errors, script errors, dialogs
// and every request that is not for the file itself or inline data.
// `before` runs in the page before any of its scripts. Resolves once the page has drawn and (unless
// `allBars` is false) every level of its bars is in.
export async function openPage(browser, file, { viewport = { width: 1400, height: 900 }, before, allBars = true } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (before) await page.evaluateOnNewDocument(before);
  const trouble = { consoleErrors: [], pageErrors: [], dialogs: [], requests: [] };
  page.on('console', (m) => { if (m.type() === 'error') trouble.consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => trouble.pageErrors.push(e.message));
  page.on('dialog', async (d) => { trouble.dialogs.push(d.message()); await d.dismiss(); });
  page.on('request', (r) => {
    if (!/^(file|data):/.test(r.url())) trouble.requests.push(r.url());
  });
  await page.goto('file://' + path.resolve(file), { waitUntil: 'load' });
  await page.waitForFunction('window.brkChart && window.brkChart.firstDrawMs !== null', { timeout: 30000 });
  if (allBars) await page.waitForFunction('window.brkChart.allBarsMs !== null', { timeout: 60000 });
  return { page, trouble };
}
