// Frame times of a player page (export --to=html --animate) playing in headless Chromium, in real
// time, read from the page through the DevTools protocol.
// Usage: node --experimental-websocket player_frames.mjs CHROMIUM PAGE [SECONDS]
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
const [,, browser, page, seconds = '5'] = process.argv;
const proc = spawn(browser, ['--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-port=9333',
  '--user-data-dir=' + page + '.profile', '--window-size=900,700', 'about:blank'], { stdio: 'ignore' });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let targets;
for (let i = 0; i < 50; i++) { try { targets = await (await fetch('http://127.0.0.1:9333/json')).json(); break; } catch { await sleep(200); } }
const t = targets.find((x) => x.type === 'page');
const ws = new WebSocket(t.webSocketDebuggerUrl);
await new Promise((r) => ws.addEventListener('open', r));
let id = 0; const waiting = new Map();
ws.addEventListener('message', (m) => { const d = JSON.parse(m.data); if (waiting.has(d.id)) { waiting.get(d.id)(d.result); waiting.delete(d.id); } });
const call = (method, params = {}) => new Promise((r) => { waiting.set(++id, r); ws.send(JSON.stringify({ id, method, params })); });
await call('Page.enable');
await call('Page.navigate', { url: 'file://' + page });
await sleep(Number(seconds) * 1000);
const r = await call('Runtime.evaluate', { expression: `(() => { const t = kob.frameTimes.slice(1).sort((a, b) => a - b); const q = (f) => t[Math.min(t.length - 1, Math.floor(t.length * f))].toFixed(2); const w = kob.workTimes.slice(1).sort((a, b) => a - b); return 'work median ' + w[w.length >> 1].toFixed(2) + ' ms, 95th ' + w[Math.floor(w.length * 0.95)].toFixed(2) + ' ms; frames ' + t.length + ', frame time median ' + q(0.5) + ' ms, 95th ' + q(0.95) + ' ms, 99th ' + q(0.99) + ' ms, longest ' + q(1) + ' ms; position ' + kob.state().pos.toFixed(0) + ' of ' + kob.state().total; })()`, returnByValue: true });
console.log(r.result.value);
ws.close(); proc.kill();
await sleep(300);
rmSync(page + '.profile', { recursive: true, force: true });
process.exit(0);
