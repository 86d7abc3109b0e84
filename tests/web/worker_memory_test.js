// The page's worker when the module runs out of memory, under node: the
// module's memory may not grow past 64 MiB, and a 100 MiB font is converted.
// Each output fails as the native glyphport fails, with its one line, and the
// next conversion runs as usual on a fresh instance.
//
//     node worker_memory_test.js WEBDIR FONT
'use strict';
const fs = require('fs');
const vm = require('vm');

const [web, font] = process.argv.slice(2);
const grow = WebAssembly.Memory.prototype.grow;
WebAssembly.Memory.prototype.grow = function (pages) {
  if ((this.buffer.byteLength >> 16) + pages > 1024)
    throw new RangeError('the test allows 64 MiB');
  return grow.call(this, pages);
};
// The worker's globals, and none of node's own, so that the module takes
// itself for a worker's.
const posted = [];
const context = {postMessage: (message) => posted.push(message), WebAssembly, console, TextDecoder, performance,
                 setTimeout, clearTimeout, URL, Blob, Response, DecompressionStream,
                 location: {href: 'http://127.0.0.1/'}, importScripts() {}};
context.self = context;
vm.createContext(context);
vm.runInContext(fs.readFileSync(web + '/glyphport.js', 'utf8') + '\n' + fs.readFileSync(web + '/worker.js', 'utf8'),
                context);
const worker_onmessage = (event) => context.onmessage(event);

function outputs(run) {
  return posted.filter((message) => message.run === run && message.type === 'output');
}

function runs(stem) {
  return [{id: 1, kind: 'png', output: stem + '.png', title: 'the sheet', sheet: true, args: ['-v']},
          {id: 2, kind: 'bdf', output: stem + '.bdf', title: 'BDF', sheet: false, args: ['-v']}];
}

(async () => {
  const module = await WebAssembly.compile(fs.readFileSync(web + '/glyphport.wasm'));
  await worker_onmessage({data: {type: 'module', module}});
  const large = new Uint8Array(100 << 20);
  large.set(Buffer.from('FONTX2'));
  await worker_onmessage({data: {type: 'convert', run: 1, name: 'large.fnt', bytes: large.buffer, files: [],
                                 runs: runs('large')}});
  const small = fs.readFileSync(font);
  await worker_onmessage({data: {type: 'convert', run: 2, name: 'small.fnt', bytes: new Uint8Array(small).buffer,
                                 files: [], runs: runs('small')}});
  const failures = [];
  for (const output of outputs(1)) {
    if (output.status !== 1 || JSON.stringify(output.messages) !== '["glyphport: out of memory"]')
      failures.push(output.name + ': ' + output.status + ' ' + JSON.stringify(output.messages));
  }
  for (const output of outputs(2)) {
    if (output.status !== 0 || output.files.length !== 1 || output.files[0].size === 0)
      failures.push(output.name + ': ' + output.status + ' ' + JSON.stringify(output.messages));
  }
  if (outputs(1).length !== 2 || outputs(2).length !== 2 || posted.some((message) => message.type === 'crashed'))
    failures.push('messages: ' + JSON.stringify(posted.map((message) => [message.run, message.type, message.name,
                                                                          message.error])));
  for (const failure of failures)
    console.log('FAIL: ' + failure);
  console.log('worker memory test: ' + (failures.length ? failures.length + ' failed' : 'passed'));
  process.exit(failures.length ? 1 : 0);
})();
