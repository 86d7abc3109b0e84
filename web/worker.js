// Runs glyphport, compiled to WebAssembly, away from the page: a worker for
// each conversion, which the page ends with the next one, so that all its
// memory goes with it. The page builds it from glyphport.js, the module's
// loader, followed by this file, and sends it the compiled module first; the
// font comes in a file system in memory, with the command line the page
// built, and the files glyphport writes go back to the page.
'use strict';

let compiled = null;  // the WebAssembly module, compiled once by the page
let instance = null;  // the module's instance, asked about its sheet
let messages = [];

function start() {
  return glyphport_module({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made));
      return {};
    },
    print: (line) => messages.push(line),
    printErr: (line) => messages.push(line),
  });
}

// glyphport's run with these arguments: its status and what it said.
function glyphport(args) {
  messages = [];
  const status = instance.callMain(args);
  return {status, messages};
}

async function convert(request) {
  const say = (message, transfer) => postMessage({run: request.run, ...message}, transfer || []);
  instance = null;
  instance = await start();
  const fs = instance.FS;
  // Files the program makes carry no permission bits here; the page reads them all.
  fs.ignorePermissions = true;
  fs.mkdir('/fonts');
  fs.chdir('/fonts');
  for (const file of request.files)
    fs.writeFile(file.name, new Uint8Array(file.bytes));
  fs.writeFile(request.name, new Uint8Array(request.bytes));
  for (const {id, kind, output, title, args} of request.runs) {
    say({type: 'progress', text: 'Writing ' + title + ' (' + output + ')…'});
    const run = glyphport([...args, '--', request.name, output]);
    // What the run wrote, as data: the counts and warnings beside its lines.
    const report = JSON.parse(instance.UTF8ToString(instance._web_report()));
    let bytes = null;
    if (run.status === 0) {
      bytes = fs.readFile(output);
      fs.unlink(output);
    }
    say({type: 'output', id, kind, name: output, status: run.status, messages: run.messages, report, bytes},
        bytes ? [bytes.buffer] : []);
  }
  // The test string, drawn with the fonts of the same options.
  if (request.preview) {
    // With the sheet's options: its scale is the picture's.
    const sheet = request.runs.find(({kind}) => kind === 'png');
    const name = sheet.output.replace(/\.png$/, '-preview.png');
    say({type: 'progress', text: 'Drawing the test string…'});
    const run = glyphport([...sheet.args, '--preview', request.preview, '--', request.name, name]);
    let bytes = null;
    if (run.status === 0) {
      bytes = fs.readFile(name);
      fs.unlink(name);
    }
    say({type: 'preview', messages: run.messages, bytes}, bytes ? [bytes.buffer] : []);
  }
  say({type: 'done'});
}

function sheet_cell(x, y) {
  if (!instance)
    return null;
  const at = instance._web_sheet_cell(x, y);
  return at ? Array.from(instance.HEAP32.subarray(at / 4, at / 4 + 4)) : null;
}

onmessage = async (event) => {
  const request = event.data;
  if (request.type === 'module') {
    compiled = request.module;
    if (request.versions) {
      const module = await start();
      postMessage({type: 'ready', versions: module.UTF8ToString(module._web_versions()),
                   facts: JSON.parse(module.UTF8ToString(module._web_facts()))});
    }
  } else if (request.type === 'cell') {
    postMessage({type: 'cell', cell: sheet_cell(request.x, request.y)});
  } else {
    try {
      await convert(request);
    } catch (error) {
      instance = null;
      postMessage({run: request.run, type: 'crashed', error: String(error && error.message || error)});
    }
  }
};
