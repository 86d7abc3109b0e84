// The page: builds glyphport's command line from the controls, hands the font
// and the arguments to the worker that runs glyphport, and shows what comes
// back: the sheet, the messages, the counts and the files to download.
'use strict';

const $ = (id) => document.getElementById(id);
// The outputs as glyphport's table of them lists them, the sheet first so
// that it shows at once: {kind, help, sheet, both, title}, kind the ending of its
// file's name; known once the first worker has told them.
let outputs = [];
let told_facts = null;
const facts = new Promise((resolve) => {
  told_facts = resolve;
});
const widths = {'--full': '-full', '--half': '-half'};  // the Width choice's flags, as the file names say them
let font = null;  // {name, bytes} of the font shown
let run = 0;      // the conversion whose results are wanted
let zoom = 1;
let drawing = Promise.resolve();  // the test string's picture being put on the screen
const links = {};  // object URLs of the downloads, by run id
let failed = [];   // the outputs of this run that glyphport could not write
let runs = [];     // what this conversion writes: {id, kind, width, output, args}
let shown_sheet = null;  // the id of the run whose sheet is shown, in this conversion

// Everything the conversions need is fetched and compiled now, once: later
// workers are made from memory, and the page needs no network again.
let worker = null;
const glyphport = Promise.all([
  // Compiled from its bytes, whatever type the server gives the file.
  fetch('glyphport.wasm').then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)),
  ...['glyphport.js', 'worker.js'].map((file) => fetch(file).then((response) => response.text())),
]).then(([module, loader, script]) => ({
  module,
  url: URL.createObjectURL(new Blob([loader, '\n', script], {type: 'text/javascript'})),
}));

// A worker started ahead, its module instantiated, so that a font chosen
// goes to glyphport at once: the next conversion's, made once one is over.
let spare = null;

async function start_worker() {
  const {module, url} = await glyphport;
  const versions = !$('versions').textContent;  // for the footer, until one has told them
  const started = new Worker(url);
  started.onmessage = on_message;
  started.postMessage({type: 'module', module, versions});
  return started;
}

function make_spare() {
  if (!spare)
    spare = start_worker();
}

// The spare worker for a conversion, ending the one before with all its
// memory and any conversion it was still running.
async function new_worker() {
  const next = spare || start_worker();
  spare = null;
  if (worker)
    worker.terminate();
  worker = null;
  worker = await next;
  return worker;
}

// glyphport's options as the controls set them for the output of this kind:
// a control's value follows its option (each word of it, for a control of
// several), a checked box gives its flag, a choice of a flag is the flag, a
// chosen file is given by its name. A control that names the outputs it
// applies to (data-outputs) is left out of the others' runs, which would
// refuse or ignore it.
function options(kind) {
  const args = [];
  for (const control of document.querySelectorAll('#options [data-option], #options [data-flag]')) {
    const option = control.dataset.option;
    if (control.id === 'width')
      continue;  // each run's own, from the_runs()
    if (control.dataset.outputs !== undefined && !control.dataset.outputs.split(' ').includes(kind))
      continue;
    if (control.dataset.flag !== undefined) {
      if (control.checked)
        args.push(...control.dataset.flag.split(' '));
    } else if (control.type === 'file') {
      if (control.files.length > 0)
        args.push(option, control.files[0].name);
    } else if (control.dataset.exact !== undefined) {
      if (control.value !== '')
        args.push(option, control.value);
    } else if (control.dataset.several !== undefined) {
      for (const word of control.value.split(/[\s,]+/).filter((w) => w !== ''))
        args.push(option, word);
    } else if (control.value.trim() !== '') {
      if (option === '')
        args.push(control.value);
      else
        args.push(option, control.value.trim());
    }
  }
  return args;
}

// The files the options name, to go beside the font.
async function option_files() {
  const files = [];
  for (const control of document.querySelectorAll('#options input[type=file]'))
    if (control.files.length > 0)
      files.push({name: control.files[0].name, bytes: await control.files[0].arrayBuffer()});
  return files;
}

// The outputs are named after the input and what they hold: its face, size,
// cell and width where they are chosen, so that the fonts of one font at two
// sizes or widths never overwrite each other. shnmk16.pcf.gz gives shnmk16.fnt,
// ipag.ttf at 16 px ipag-16.fnt, and half-width ipag-16-half.fnt; a FONTX2
// font X.fnt gives X-new.fnt, so that no output replaces the font. `width` is
// what the stem ends with for the width.
function output_name(name, kind, width) {
  const bare = name.replace(/\.gz$/i, '');
  const dot = bare.lastIndexOf('.');
  const parts = [dot > 0 ? bare.slice(0, dot) : bare];
  const face = $('face').value.trim();
  for (const chosen of [face && 'face' + face, $('size').value.trim(), $('cell').value.trim().toLowerCase()])
    if (chosen && /^[\w-]+$/.test(chosen))
      parts.push(chosen);
  const stem = parts.join('-') + (width || '');
  const output = stem + '.' + kind;
  return output.toLowerCase() === name.toLowerCase() ? stem + '-new.' + kind : output;
}

// Each output of the width chosen, with its arguments. Both widths are
// glyphport's --both where it writes them (the FONTX2 fonts NAME.fnt and
// NAMEh.fnt, one C file of both arrays), a BDF of each width named as
// glyphport names the half-width FONTX2, and the sheet of the full-width set.
function the_runs(name) {
  const chosen = $('width').value;
  const made = (id, {kind, title, help, sheet}, width, words) =>
    ({id, kind, title, help, sheet, output: output_name(name, kind, words),
      args: ['-v', ...(width ? [width] : []), ...options(kind)]});
  if (chosen !== 'both')
    return outputs.map((output) => made(output.kind, output, chosen, widths[chosen]));
  const list = [];
  for (const output of outputs) {
    if (output.sheet) {
      list.push(made(output.kind, output, '--full'));
    } else if (output.both) {
      list.push(made(output.kind, output, '--both'));
    } else {
      list.push(made(output.kind, output, '--full'));
      list.push(made(output.kind + '-half', output, '--half', 'h'));
    }
  }
  return list;
}

function quoted(word) {
  return /^[\w@%+=:,./-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
}

// The command line of each output.
function show_command() {
  const name = font ? font.name : 'FONT';
  $('command').textContent = the_runs(name).map((made) =>
    ['glyphport', ...made.args, '--', name, made.output].map(quoted).join(' ')).join('\n');
}

// What a message calls an option, the page calls by its control: "needs
// --size" is "needs the Size field" here, and "--cell 24x24 holds" "Cell
// 24x24 holds". A usage line speaks of the command line only.
function control_names() {
  const names = {};
  for (const control of document.querySelectorAll('#options [data-option], #options [data-flag]')) {
    const label = control.closest('label');
    const words = label ? Array.from(label.childNodes).filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent.trim()).filter((text) => text !== '').join(' ') : '';
    const flag = control.dataset.option || control.dataset.flag;
    if (flag && words)
      names[flag] = {words, kind: control.type === 'checkbox' ? 'box' : control.tagName === 'SELECT' ? 'choice' : 'field'};
  }
  return names;
}

function in_page_words(line) {
  const names = control_names();
  return line.replace(/(--[a-z][a-z-]*)( \d\S*)?/g, (flag, option, value) => {
    const control = names[option];
    if (!control)
      return flag;
    return value ? control.words + value : 'the ' + control.words + ' ' + control.kind;
  });
}

function set_status(state, text) {
  $('status').dataset.state = state;
  $('status-text').textContent = text;
  $('progress').hidden = state !== 'working' && state !== 'loading';
}

// A button for each output of the runs to come, none offered yet. The URLs
// of the last are the worker's, and end with it.
function disable_downloads() {
  for (const id of Object.keys(links))
    delete links[id];
  $('downloads').replaceChildren(...runs.map((made) => {
    const link = document.createElement('a');
    link.id = 'download-' + made.id;
    link.className = 'button';
    link.setAttribute('aria-disabled', 'true');
    link.textContent = made.output;
    link.title = made.help;
    return link;
  }));
}

function convert() {
  show_command();
  if (!font)
    return;
  run += 1;
  runs = [];
  disable_downloads();
  $('messages').textContent = '';
  $('counts').textContent = '';
  $('cell-info').textContent = '';
  $('sheet').dataset.drawn = '';
  shown_sheet = null;
  $('preview').dataset.drawn = '';
  set_status('working', 'Reading ' + font.name + '…');
  // A copy goes: the font stays here for the next change of options.
  failed = [];
  const request = {type: 'convert', run, name: font.name, bytes: font.bytes.slice(0), preview: $('preview-text').value,
                   width: $('width').value};
  Promise.all([new_worker(), option_files(), facts]).then(([w, files]) => {
    if (request.run !== run)
      return;
    request.files = files;
    runs = the_runs(font.name);
    disable_downloads();
    request.runs = runs.map(({id, kind, title, sheet, output, args}) => ({id, kind, title, sheet, output, args}));
    w.postMessage(request, [request.bytes, ...files.map((file) => file.bytes)]);
  });
}

// What the module tells of glyphport's tables: a download for each output,
// and the bounds of the options' values on their controls.
function take_facts({outputs: kinds, bounds}) {
  outputs = kinds.map(({name, suffix, help, sheet, both}) => ({kind: suffix.slice(1), help, sheet, both,
                                                               title: sheet ? 'the sheet' : name.toUpperCase()}));
  const downloads = $('downloads');
  for (const {kind, help} of outputs) {
    const link = document.createElement('a');
    link.id = 'download-' + kind;
    link.className = 'button';
    link.setAttribute('aria-disabled', 'true');
    link.textContent = '.' + kind;
    link.title = help;
    downloads.append(link);
  }
  for (const {option, of, least, most} of bounds) {
    const control = document.querySelector('#options [data-option="' + option + '"]');
    if (!control)
      continue;
    if (of === 'number') {
      control.min = least;
      control.max = most;
    } else if (of === 'length') {
      control.maxLength = most;
    } else {
      control.title = 'WIDTHxHEIGHT in dots, each from ' + least + ' to ' + most;
    }
  }
  show_command();
  told_facts();
}

function open_font(file) {
  if (!file)
    return;
  // The benchmark times a font from here to its drawn sheet.
  performance.clearMarks();
  performance.mark('font-chosen');
  const reader = new FileReader();
  reader.onload = () => {
    font = {name: file.name, bytes: reader.result};
    convert();
  };
  reader.onerror = () => set_status('failed', 'Cannot read ' + file.name);
  reader.readAsArrayBuffer(file);
}

// Each message line once, in the order glyphport gave them, in the page's words.
function add_messages(lines) {
  const shown = $('messages');
  const have = new Set(shown.textContent.split('\n'));
  for (const line of lines.filter((line) => !line.startsWith('usage: ')).map(in_page_words))
    if (!have.has(line)) {
      shown.textContent += (shown.textContent ? '\n' : '') + line;
      have.add(line);
    }
}

// The counts of the first output written, of its first set: glyphs
// written, characters without one, glyphs clipped, the first few of those
// and the cell that holds every glyph; and how many warnings it had.
function show_counts(report) {
  const counts = $('counts');
  if (counts.childElementCount > 0 || !report)
    return;
  const [{written, missing, clipped, holding}] = report.sets;
  const {warnings} = report;
  const rows = [['written', written], ['missing', missing], ['clipped', clipped.length]];
  if (clipped.length > 0) {
    const named = 5;
    const first = clipped.slice(0, named).map((code) => '0x' + code.toString(16).toUpperCase()).join(', ');
    rows.push(['first clipped', first + (clipped.length > named ? ', ...' : '')]);
  }
  if (holding)
    rows.push(['to hold all', holding.join('x')]);
  if (warnings.length > 0)
    rows.push(['warnings', warnings.length]);
  for (const [term, value] of rows) {
    const dt = document.createElement('dt');
    const dd = document.createElement('dd');
    dt.textContent = term;
    dd.textContent = value;
    dd.id = 'count-' + term.replace(/ /g, '-');
    counts.append(dt, dd);
  }
}

function show_sheet(sheet) {
  const before = sheet_view.show(sheet);
  performance.mark('sheet-drawn');
  $('sheet').dataset.drawn = font.name;
  discard(before);
}

// The last sheet's rows go to the worker, which ends with the next
// conversion, instead of waiting here for the collector.
function discard(sheet) {
  if (sheet && worker)
    worker.postMessage({type: 'discard'}, [sheet.rows.buffer]);
}

function hide_sheet() {
  shown_sheet = null;
  discard(sheet_view.clear());
  $('sheet').dataset.drawn = '';
}

// The test string as the device draws it, under the sheet; nothing for none.
async function show_preview(bytes) {
  const canvas = $('preview');
  if (!bytes) {
    canvas.width = 0;
    canvas.height = 0;
    return;
  }
  const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
  canvas.width = image.width;
  canvas.height = image.height;
  canvas.getContext('bitmaprenderer').transferFromImageBitmap(image);
  canvas.dataset.drawn = font.name;
}

function set_zoom() {
  zoom = Number($('zoom').value);
  sheet_view.set_zoom(zoom);
}

function offer(id, name, url, size) {
  let link = $('download-' + id);
  if (!link) {
    link = $('download-' + id.replace(/-\d+$/, '')).cloneNode();
    link.id = 'download-' + id;
    $('download-' + id.replace(/-\d+$/, '')).after(link);
  }
  link.textContent = name;
  links[id] = url;
  link.href = url;
  link.download = name;
  link.setAttribute('aria-disabled', 'false');
  link.title = name + ', ' + size + ' bytes';
}

const hex = (code, digits) => code.toString(16).toUpperCase().padStart(digits, '0');

function show_cell(cell) {
  const info = $('cell-info');
  if (!cell) {
    info.textContent = '';
    return;
  }
  const [, jis, sjis, unicode] = cell;
  const parts = [];
  if (unicode >= 0)
    parts.push(String.fromCodePoint(unicode));
  parts.push(jis >= 0 ? 'JIS ' + hex(jis, 2) : 'no JIS code');
  parts.push(sjis >= 0 ? 'Shift_JIS ' + hex(sjis, 2) : 'no Shift_JIS code');
  parts.push(unicode >= 0 ? 'U+' + hex(unicode, 4) : 'no Unicode character');
  info.textContent = parts.join('  ');
}

function on_message(event) {
  const message = event.data;
  if (message.type === 'ready') {
    $('versions').textContent = message.versions;
    take_facts(message.facts);
    if (!font)
      set_status('idle', 'Choose a font.');
    return;
  }
  if (message.type === 'cell') {
    show_cell(message.cell);
    return;
  }
  if (message.run !== run)
    return;
  if (message.type === 'progress') {
    set_status('working', message.text);
  } else if (message.type === 'output') {
    add_messages(message.messages);
    show_counts(message.report);
    if (message.status === 0) {
      // The run's own file first, then any it wrote beside it.
      message.files.forEach((file, i) => offer(i === 0 ? message.id : message.id + '-' + i, file.name, file.url,
                                               file.size));
    } else {
      failed.push(message.name);
      // A sheet shown whose file could not be written is not shown.
      if (message.id === shown_sheet)
        hide_sheet();
    }
  } else if (message.type === 'sheet') {
    shown_sheet = message.id;
    show_sheet(message.sheet);
  } else if (message.type === 'preview') {
    add_messages(message.messages);
    drawing = drawing.then(() => show_preview(message.bytes));
  } else if (message.type === 'done') {
    make_spare();
    // Done once the test string is on the screen too, and only when every
    // output was written; otherwise which were not.
    const finished = run;
    drawing.then(() => {
      if (finished !== run)
        return;
      // The benchmark times a font from its choice to here too.
      performance.mark('outputs-done');
      const made = runs.filter((made) => links[made.id]).map((made) => made.output);
      if (failed.length === 0)
        set_status('done', font.name + ': done.');
      else if (made.length === 0)
        set_status('failed', font.name + ': nothing written.');
      else
        set_status('failed', font.name + ': ' + failed.join(', ') + ' not written; ' + made.join(', ') + ' written.');
    });
  } else if (message.type === 'crashed') {
    // A sheet shown before its file was written, which it now never is.
    if (shown_sheet !== null && !links[shown_sheet])
      hide_sheet();
    add_messages(['glyphport: ' + font.name + ': ' + message.error]);
    set_status('failed', font.name + ': glyphport stopped.');
  }
}

$('file').addEventListener('change', () => open_font($('file').files[0]));
const drop = $('drop');
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  open_font(event.dataTransfer.files[0]);
});
$('options').addEventListener('change', convert);
$('options').addEventListener('submit', (event) => event.preventDefault());
$('zoom').addEventListener('change', set_zoom);
$('preview-text').addEventListener('change', convert);

// Hovering asks the worker which code the sheet's pixel shows.
let asked = 0;
$('sheet').addEventListener('mousemove', (event) => {
  const now = performance.now();
  if (now - asked < 30)
    return;
  asked = now;
  const pixel = sheet_view.pixel(event);
  if (worker && pixel)
    worker.postMessage({type: 'cell', x: pixel.x, y: pixel.y});
});
$('sheet').addEventListener('mouseleave', () => show_cell(null));
show_command();
make_spare();
spare.catch((error) => set_status('failed', 'glyphport cannot start here: ' + error));
