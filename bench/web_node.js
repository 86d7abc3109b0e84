// The page's WebAssembly glyphport in Node.js against the native program
// (see bench/README.md).
//
//     node web_node.js WEBDIR GLYPHPORT PAIRS FONT OUTPUT [OPTION...]
//
// Runs glyphport OPTION... FONT OUTPUT natively and in the module in turn,
// PAIRS pairs after one untimed run of each. A module run is what the page's
// worker does: a fresh instance of the module compiled once, the font written
// into its file system, main() (which draws a sheet for the page too) and the
// output read back. Prints the median
// ratio of main() alone and of the whole run to the native process's wall
// time, pair by pair, and the first module run's time (the engine's first
// code for the module, before it optimises what runs hot); checks that both
// wrote the same bytes. A gzip font is also run as the page gives it: inflated
// first (here by Node's zlib, in the page by the browser's), the inflation
// timed with the run.
'use strict';

const child_process = require('child_process');
const zlib = require('zlib');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [web, native, pairs, font, output, ...options] = process.argv.slice(2);
const factory = require(path.resolve(web, 'glyphport.js'));
// Each instance listens to the process for its own errors; many are made here.
process.setMaxListeners(0);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function module_run(compiled, file, inflated) {
  const start = performance.now();
  const bytes = inflated ? zlib.gunzipSync(file) : file;
  const instance = await factory({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made));
      return {};
    },
    print: () => {},
    printErr: (line) => { if (process.env.WEB_NODE_DEBUG) console.log(line); },
    // As the worker, which has the sheet drawn for the page too; its rows are dropped here.
    on_sheet: () => {},
  });
  instance.FS.ignorePermissions = true;  // as the worker: the outputs carry no mode bits
  instance.FS.mkdir('/fonts');
  instance.FS.chdir('/fonts');
  instance.FS.writeFile(path.basename(font), bytes);
  const main_start = performance.now();
  const status = instance.callMain([...options, '--', path.basename(font), output]);
  const main_ms = performance.now() - main_start;
  const written = status === 0 ? instance.FS.readFile(output) : null;
  return {main_ms, ms: performance.now() - start, status, written};
}

function native_run(folder) {
  const start = performance.now();
  const run = child_process.spawnSync(native, [...options, '--', font, path.join(folder, output)], {stdio: 'ignore'});
  const ms = performance.now() - start;
  return {ms, status: run.status, written: run.status === 0 ? fs.readFileSync(path.join(folder, output)) : null};
}

async function measure(compiled, bytes, inflated, folder) {
  const first = await module_run(compiled, bytes, inflated);
  const reference = native_run(folder);
  if (first.status !== 0 || reference.status !== 0 || Buffer.compare(first.written, reference.written) !== 0) {
    console.log('web_node: ' + path.basename(font) + ': the module and the native program differ');
    process.exitCode = 1;
    return;
  }
  const main_ratios = [];
  const ratios = [];
  const times = {main: [], module: [], native: []};
  for (let i = 0; i < Number(pairs); i++) {
    const wasm = await module_run(compiled, bytes, inflated);
    const host = native_run(folder);
    main_ratios.push(wasm.main_ms / host.ms);
    ratios.push(wasm.ms / host.ms);
    times.main.push(wasm.main_ms);
    times.module.push(wasm.ms);
    times.native.push(host.ms);
  }
  console.log('%s to %s%s in Node.js: main() %s ms, the whole run %s ms, native %s ms: %sx (main), %sx (whole), ' +
              'medians of %d pairs; the first module run %s ms (%sx)',
              path.basename(font), output, inflated ? ', inflated first' : '', median(times.main).toFixed(1),
              median(times.module).toFixed(1), median(times.native).toFixed(1), median(main_ratios).toFixed(2),
              median(ratios).toFixed(2), Number(pairs), first.ms.toFixed(1),
              (first.ms / median(times.native)).toFixed(2));
}

(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'web-node-'));
  try {
    const compiled = await WebAssembly.compile(fs.readFileSync(path.join(web, 'glyphport.wasm')));
    const bytes = fs.readFileSync(font);
    await measure(compiled, bytes, false, folder);
    if (bytes[0] === 0x1f && bytes[1] === 0x8b)
      await measure(compiled, bytes, true, folder);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
})();
