// Runs glyphport, compiled to WebAssembly, away from the page: a worker for
// each conversion, which the page ends with the next one, so that all its
// memory goes with it, the downloads and the sheet's picture included. The page builds it from glyphport.js, the module's
// loader, followed by this file, and sends it the compiled module first; the
// font comes in a file system in memory, with the command line the page
// built, and the files glyphport writes go back to the page, the sheet's
// rows as soon as they are drawn, before its file is encoded.
'use strict';

let compiled = null;  // the WebAssembly module, compiled once by the page
let instance = null;  // the module's instance, asked about its sheet
let prepared = null;  // an instance made ahead for the conversion to come
let messages = [];
let showing = null;  // what to do with the sheet of the run going on, if the page shows it

function start() {
  return glyphport_module({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made));
      return {};
    },
    print: (line) => messages.push(line),
    printErr: (line) => messages.push(line),
    // The sheet's rows, before glyphport encodes its file.
    on_sheet: (rows, width, height, depth, greys) => {
      if (showing)
        showing({width, height, depth, stride: Math.ceil(width * depth / 8), rows, colours: colours_of(greys)});
    },
  });
}

// Each grey as the screen's RGBA word (little-endian: A B G R).
function colours_of(greys) {
  const colours = new Uint32Array(greys.length);
  greys.forEach((grey, i) => {
    colours[i] = (0xff000000 | (grey << 16) | (grey << 8) | grey) >>> 0;
  });
  return colours;
}

// glyphport's run with these arguments: its status and what it said. The
// module has no exceptions, so running out of memory cannot reach the
// program's own handler: the module says "glyphport: out of memory" as the
// native program does and aborts, and that instance is of no more use. The
// run then fails as glyphport fails, and the next one starts afresh.
function glyphport(args) {
  messages = [];
  try {
    return {status: instance.callMain(args), messages};
  } catch (error) {
    if (!messages.includes(out_of_memory))
      throw error;
    instance = null;
    return {status: 1, messages: messages.filter((line) => !line.startsWith('Aborted('))};
  }
}
const out_of_memory = 'glyphport: out of memory';

// A gzip font is inflated once, by the browser, instead of by the module in
// every run; glyphport reads the result as it reads the plain file. What the browser will not inflate whole (a damaged
// file, several members, more than inflated_limit) goes to glyphport as it
// came, to say what it says of it.
const inflated_limit = 64 << 20;

async function gunzipped(bytes) {
  const data = new Uint8Array(bytes);
  if (data.length < 18 || data[0] !== 0x1f || data[1] !== 0x8b || typeof DecompressionStream !== 'function')
    return data;
  // The inflated bytes go straight into an array of the size that the
  // trailer gives, grown only where it said less.
  const told = (data[data.length - 4] | (data[data.length - 3] << 8) | (data[data.length - 2] << 16) |
                (data[data.length - 1] << 24)) >>> 0;
  if (told > inflated_limit)
    return data;
  try {
    const reader = inflating(data).getReader();
    let plain = new Uint8Array(told);
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done)
        break;
      if (size + value.length > inflated_limit) {
        reader.cancel();
        return data;
      }
      if (size + value.length > plain.length) {
        const grown = new Uint8Array(Math.min(inflated_limit, Math.max(size + value.length, plain.length * 2)));
        grown.set(plain.subarray(0, size));
        plain = grown;
      }
      plain.set(value, size);
      size += value.length;
    }
    return plain.subarray(0, size);
  } catch (error) {
    return data;
  }
}

// An instance with the request's files in its file system; the font, once
// inflated, is kept for an instance that replaces one out of memory.
async function fresh(request, font) {
  instance = null;
  const [started, bytes] = await Promise.all([prepared || start(), font || gunzipped(request.bytes)]);
  prepared = null;
  instance = started;
  const fs = instance.FS;
  // Files the program makes carry no permission bits here; the page reads them all.
  fs.ignorePermissions = true;
  fs.mkdir('/fonts');
  fs.chdir('/fonts');
  // The file system takes the arrays as they are, without a copy.
  for (const file of request.files)
    fs.writeFile(file.name, new Uint8Array(file.bytes), {canOwn: true});
  fs.writeFile(request.name, bytes, {canOwn: true});
  return bytes;
}

async function convert(request) {
  const say = (message, transfer) => postMessage({run: request.run, ...message}, transfer || []);
  const font = await fresh(request);
  request.bytes = null;  // the font as it came, once inflated
  for (const {id, kind, output, title, sheet, args} of request.runs) {
    say({type: 'progress', text: 'Writing ' + title + ' (' + output + ')…'});
    if (!instance)
      await fresh(request, font);
    const fs = instance.FS;
    const before = new Set(fs.readdir('.'));
    // The sheet goes to the page as soon as it is drawn, as its rows.
    showing = sheet ? (picture) => say({type: 'sheet', id, sheet: picture}, [picture.rows.buffer]) : null;
    const run = glyphport([...args, '--', request.name, output]);
    showing = null;
    // What the run wrote, as data: the counts and warnings beside its lines;
    // nothing of a run that ran out of memory.
    const report = instance ? JSON.parse(instance.UTF8ToString(instance._web_report())) : null;
    // The file goes to the page as a URL of this worker's, which ends with
    // it: no copy is left in the page for its collector to find.
    const made = {type: 'output', id, kind, name: output, status: run.status, messages: run.messages, report,
                  files: []};
    // The output, then what the run wrote beside it (--both's half-width font).
    const written = fs.readdir('.').filter((file) => !before.has(file)).sort();
    for (const file of run.status === 0 ? [output, ...written.filter((file) => file !== output)] : []) {
      const bytes = instance.file_bytes(file);
      fs.unlink(file);
      made.files.push({name: file, url: URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'})),
                       size: bytes.length});
    }
    say(made);
  }
  // The test string, drawn with the fonts of the same options.
  if (request.preview) {
    // With the sheet's options (its scale is the picture's), both widths drawn.
    const sheet = request.runs.find((made) => made.sheet);
    const name = sheet.output.replace(/\.png$/, '-preview.png');
    const args = sheet.args.filter((arg) => arg !== '--full' || request.width !== 'both');
    say({type: 'progress', text: 'Drawing the test string…'});
    if (!instance)
      await fresh(request, font);
    const run = glyphport([...args, '--preview', request.preview, '--', request.name, name]);
    let bytes = null;
    if (run.status === 0) {
      bytes = instance.FS.readFile(name);
      instance.FS.unlink(name);
    }
    say({type: 'preview', messages: run.messages, bytes}, bytes ? [bytes.buffer] : []);
  }
  // The instance stays for the questions about its sheet; the font goes.
  if (instance)
    for (const name of new Set([request.name, ...request.files.map((file) => file.name)]))
      instance.FS.unlink(name);
  say({type: 'done'});
}

// The bytes inflated, as a stream. They go in whole: a Blob's stream of
// small pieces took several times as long.
function inflating(data) {
  const stream = new DecompressionStream('gzip');
  const writer = stream.writable.getWriter();
  writer.write(data).catch(() => {});
  writer.close().catch(() => {});
  return stream.readable;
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
    prepared = start();
    if (request.versions) {
      const module = await prepared;
      postMessage({type: 'ready', versions: module.UTF8ToString(module._web_versions()),
                   facts: JSON.parse(module.UTF8ToString(module._web_facts()))});
    }
  } else if (request.type === 'discard') {
    // Nothing to do: the bytes go when this worker does.
  } else if (request.type === 'cell') {
    postMessage({type: 'cell', cell: sheet_cell(request.x, request.y)});
  } else {
    try {
      await convert(request);
    } catch (error) {
      instance = null;
      // The worker's own arrays (a font's copy, a file system's file) that
      // cannot grow fail with a RangeError.
      const text = error instanceof RangeError ? 'out of memory' : String(error && error.message || error);
      postMessage({run: request.run, type: 'crashed', error: text});
    }
  }
};
