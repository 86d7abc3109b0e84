#!/usr/bin/python3
"""The web page in headless Chromium, held to the native glyphport.

    page_test.py WEBDIR GLYPHPORT

Serves WEBDIR (what scripts/web.sh builds) on 127.0.0.1, as Chromium's proxy
for every request, loads the page, then serves nothing more: every conversion
after it runs offline, and any request it would send is recorded. Each font
goes in through the file input; every output the page offers is downloaded
and compared byte for byte with the native program's for the same arguments,
and the page's messages with the native program's. A sheet of one glyph is
compared pixel by pixel through a screenshot, and hovering it names the glyph.
Skips, with a message, only where Chromium cannot start."""

import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The page's outputs in the order it writes them: the sheet first, then as
# glyphport's table lists them.
OUTPUTS = ['png', 'fnt', 'h', 'bdf']
PAGE_FILES = {'/', '/style.css', '/page.js', '/sheet.js', '/worker.js', '/glyphport.js', '/glyphport.wasm'}
# The icon is asked for when the browser shows one, which headless Chromium may not.
ICON = '/favicon.svg'
# The options that apply to some outputs only: the page gives each to those runs alone.
OUTPUTS_OF = {'--symbol': {'h'}, '--name': {'fnt', 'h'}, '--encoding': {'bdf', 'png'}, '--scale': {'png'},
              '--compact': {'png'}, '--columns': {'png'}, '--labels': {'png'}}
# What the page calls the options its messages name: its controls.
CONTROL_NAMES = {'--size': 'Size', '--cell': 'Cell', '--text': 'Characters', '--scale': 'Scale',
                 '--columns': 'Columns', '--symbol': 'C array', '--name': 'Name'}
# Hosts that Chromium itself calls now and then, whatever page is open (its
# clock, updater, accounts and default search engine), seen with a blank tab.
BROWSER_HOSTS = {'accounts.google.com', 'clients2.google.com', 'update.googleapis.com', 'start.duckduckgo.com'}
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL: ' + what)


def decode_png(data, window=None):
    """Pixels of a non-interlaced PNG as rows of (r, g, b) tuples; of the
    window (x, y, width, height) alone when given."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    at, idat, palette = 8, b'', None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            depth, colour, interlace = body[8], body[9], body[12]
            assert interlace == 0
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'IDAT':
            idat += body
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride, step = (width * bits + 7) // 8, max(1, bits // 8)
    raw, rows, previous = zlib.decompress(idat), [], bytearray(stride)
    left, top, wide, high = window or (0, 0, width, height)
    for y in range(top + high):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = row
        if y < top:
            continue
        pixels = []
        for x in range(left, left + wide):
            if depth < 8:
                bit = x * depth
                value = (row[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                sample = [value] if colour == 3 else [value * 255 // ((1 << depth) - 1)]
            else:
                sample = list(row[x * channels:(x + 1) * channels])
            if colour == 3:
                pixels.append(palette[sample[0]])
            elif colour in (0, 4):
                pixels.append((sample[0],) * 3)
            else:
                pixels.append(tuple(sample[:3]))
        rows.append(pixels)
    return rows


def args_for(kind, args):
    """The arguments that apply to an output of this kind."""
    out, i = [], 0
    while i < len(args):
        takes_value = args[i] != '--compact' and not args[i] in ('--bold', '--ascii', '--full', '--half')
        given = args[i:i + 2] if takes_value else args[i:i + 1]
        if kind in OUTPUTS_OF.get(args[i], {kind}):
            out += given
        i += len(given)
    return out


def in_page_words(line):
    """A message as the page words it: an option by its control's name."""
    for option, words in sorted(CONTROL_NAMES.items(), key=lambda item: -len(item[0])):
        line = re.sub(re.escape(option) + r'(?![\w-])( \d\S*)?',
                      lambda m: words + m.group(1) if m.group(1) else 'the %s field' % words, line)
    return line


WIDTH_WORDS = {'--full': '-full', '--half': '-half', '': ''}


def native(glyphport, font, name, args, folder, beside=(), controls=None):
    """The native program's outputs for the page's controls and arguments
    (the width left out: it is each run's), keyed by name, as the page
    offers them: each given the arguments that apply to it, with the files
    `beside` in the same folder; its messages in the order and the words the
    page shows them: each line once, no usage line; and the outputs it could
    not write. The outputs are named after the font and what they hold: its
    face, size, cell and width where chosen. Both widths are --both where
    glyphport writes them (FONTX2, C), a BDF of each width (the half-width one
    named as --both names its FONTX2) and the sheet of the full-width set."""
    controls = controls or {}
    shutil.copyfile(font, os.path.join(folder, name))
    for path in beside:
        shutil.copyfile(path, os.path.join(folder, os.path.basename(path)))
    bare = name[:-3] if name.lower().endswith('.gz') else name
    bare = bare[:bare.rfind('.')] if bare.rfind('.') > 0 else bare
    chosen = ['face' + controls['face'] if controls.get('face') else None, controls.get('size'), controls.get('cell')]
    stem = '-'.join([bare] + [part for part in chosen if part and re.fullmatch(r'[\w-]+', part)])
    width = controls.get('width', '')
    if width == 'both':
        runs = [('png', '--full', ''), ('fnt', '--both', ''), ('h', '--both', ''), ('bdf', '--full', ''),
                ('bdf', '--half', 'h')]
    else:
        runs = [(kind, width, WIDTH_WORDS[width]) for kind in OUTPUTS]
    files, lines, failed = {}, [], []
    for kind, flag, words in runs:
        # Never the input's own name.
        output = stem + words + ('-new.' if (stem + words + '.' + kind).lower() == name.lower() else '.') + kind
        before = set(os.listdir(folder))
        run = subprocess.run([glyphport, '-v', *([flag] if flag else []), *args_for(kind, args), '--', name, output],
                             cwd=folder, capture_output=True)
        for line in run.stderr.decode().splitlines():
            line = in_page_words(line)
            if line not in lines and not line.startswith('usage: '):
                lines.append(line)
        if run.returncode == 0:
            for written in sorted(set(os.listdir(folder)) - before):
                with open(os.path.join(folder, written), 'rb') as f:
                    files[written] = (written, f.read())
                os.remove(os.path.join(folder, written))
        else:
            failed.append(output)
    return files, lines, failed


def start_server(folder):
    """The page's server, and Chromium's proxy for every request it makes,
    loopback included: each request is recorded (but the browser's own); the
    page's own files are served until the server goes offline, and nothing
    else ever is."""
    state = {'requests': [], 'online': True}

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.hostname not in BROWSER_HOSTS:
                state['requests'].append(self.path)
            if not state['online'] or url.netloc != '127.0.0.1:%d' % self.server.server_address[1]:
                self.send_error(503)
                return
            self.path = url.path + ('?' + url.query if url.query else '')
            super().do_GET()

        def do_CONNECT(self):
            if self.path.rsplit(':', 1)[0] not in BROWSER_HOSTS:
                state['requests'].append('CONNECT ' + self.path)
            self.send_error(503)

        do_POST = do_HEAD = do_PUT = do_GET

    class Server(http.server.ThreadingHTTPServer):
        def handle_error(self, request, address):
            if not isinstance(sys.exc_info()[1], ConnectionError):
                super().handle_error(request, address)

    server = Server(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, state


def start_chromium(profile, downloads, proxy):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--user-data-dir=' + profile, '--window-size=1400,1000',
                 '--proxy-server=' + proxy, '--proxy-bypass-list=<-loopback>',
                 # The browser's own services, which would talk through the proxy too.
                 '--disable-features=AutofillServerCommunication,OptimizationHints,OptimizationGuideModelDownloading,'
                 'MediaRouter,Translate,SigninInterception,InterestFeedContentSuggestions',
                 '--disable-client-side-phishing-detection', '--disable-default-apps', '--disable-domain-reliability',
                 '--disable-extensions', '--no-pings', '--no-default-browser-check', '--disable-search-engine-choice-screen',
                 '--disable-signin-promo', '--disable-account-consistency']:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
    return driver


def choose(driver, path, controls):
    """Sets the controls (a file input to the file named), then gives the page
    the font through its file input."""
    driver.execute_script('''
        for (const control of document.querySelectorAll('#options input, #options select, #options textarea'))
            if (control.type === 'checkbox') control.checked = false; else control.value = '';
        for (const [id, value] of Object.entries(arguments[0]))
            if (value === true) document.getElementById(id).checked = true;
            else if (document.getElementById(id).type !== 'file') document.getElementById(id).value = value;''',
                          controls)
    for key, value in controls.items():
        control = driver.find_element(By.ID, key)
        if control.get_attribute('type') == 'file':
            control.send_keys(value)
    driver.find_element(By.ID, 'file').send_keys(path)
    name = os.path.basename(path)
    WebDriverWait(driver, 120).until(
        lambda d: d.find_element(By.ID, 'status-text').text.startswith(name + ':'))


def sheet_of(expected):
    """The bytes of the sheet among the native outputs."""
    return next(data for output, data in expected.values() if output.endswith('.png'))


def download(driver, name, folder):
    """The download the page offers under that name, or None."""
    links = [link for link in driver.find_elements(By.CSS_SELECTOR, '#downloads a')
             if link.get_attribute('download') == name and link.get_attribute('aria-disabled') == 'false']
    if len(links) != 1:
        return None
    links[0].click()
    path = os.path.join(folder, name)
    deadline = time.time() + 30
    while time.time() < deadline:
        if os.path.exists(path) and not any(f.endswith('.crdownload') for f in os.listdir(folder)):
            with open(path, 'rb') as f:
                data = f.read()
            os.remove(path)
            return data
        time.sleep(0.05)
    return None


def check_case(driver, glyphport, work, label, font, name, controls, args, says=None, names=None):
    """One font through the page against the native program; `says`, a
    message the page must show, `names` the downloads it must offer. The page
    is done only when every output was written, and says which were not
    otherwise."""
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, name)
    shutil.copyfile(font, path)
    beside = [value for key, value in controls.items() if key == 'text-file']
    expected, lines, failed = native(glyphport, font, name, args, tempfile.mkdtemp(dir=work), beside, controls)
    choose(driver, path, controls)
    shown = driver.find_element(By.ID, 'messages').get_attribute('textContent')
    check(shown.split('\n') == lines if shown else lines == [],
          '%s: the page says %r, glyphport %r' % (label, shown, '\n'.join(lines)))
    if says:
        # A refusal may go on to say what the font is and what can be taken.
        check(any(line.startswith(says) for line in shown.split('\n')),
              '%s: the page does not say %r' % (label, says))
    status = driver.find_element(By.ID, 'status')
    text = driver.find_element(By.ID, 'status-text').text
    if failed:
        check(status.get_attribute('data-state') == 'failed' and 'done' not in text and
              all(output in text for output in failed if expected),
              '%s: the status reads %r though %s failed' % (label, text, ', '.join(failed)))
    else:
        check(status.get_attribute('data-state') == 'done', '%s: the status reads %r' % (label, text))
    downloads = os.path.join(work, 'downloads')
    for key, (output, data) in expected.items():
        got = download(driver, output, downloads)
        check(got == data, '%s: %s %s' % (label, output, 'not offered' if got is None else
                                              'differs from the native output (%d bytes, native %d)' %
                                              (len(got), len(data))))
    offered = [link.get_attribute('download') for link in driver.find_elements(By.CSS_SELECTOR, '#downloads a')
               if link.get_attribute('aria-disabled') == 'false']
    check(sorted(offered) == sorted(output for output, _ in expected.values()),
          '%s: the page offers %r, glyphport writes %r' % (label, offered, [o for o, _ in expected.values()]))
    if names:
        check(sorted(offered) == sorted(names), '%s: the downloads are named %r' % (label, offered))
    if any(output.endswith('.png') for output in expected):
        check(driver.find_element(By.ID, 'sheet').get_attribute('data-drawn') == name, label + ': no sheet shown')
    # The page counts the first output it writes, the sheet; a count of one
    # takes the singular noun.
    summary = [line for line in lines if re.search(r' glyphs? clipped$', line)]
    if summary:
        written = summary[0].split(': ')[-1].split(' ')[0]
        check(driver.find_element(By.ID, 'count-written').text == written, label + ': count of glyphs written')
    clips = [line for line in lines if re.search(r' glyphs? clipped to the ', line)]
    if clips:
        first = clips[0][clips[0].index('(') + 1:clips[0].index(')')]
        check(driver.find_element(By.ID, 'count-first-clipped').text == first, label + ': first clipped codes')
    print('ok: ' + label)


# Where the page's parts lie, in CSS pixels of the window.
LAYOUT = '''
    const box = (id) => { const r = document.getElementById(id).getBoundingClientRect();
                          return [r.left, r.top, r.right, r.bottom]; };
    const page = document.documentElement, view = document.getElementById('sheet-view');
    return {page_width: page.scrollWidth, window_width: page.clientWidth, input: box('input'),
            result: box('result'), zoom: box('zoom'), text: box('text'), view: box('sheet-view'),
            view_scrolls: view.scrollWidth > view.clientWidth, sheet_width: view.scrollWidth};'''


def check_layout(driver, glyphport, work, font, width):
    """A whole plane's sheet in a window WIDTH x 800: it scrolls in its own
    box; the page does not scroll sideways, and the options stay where they
    were, clear of the results. Scrolled into the middle, at 100 % and at
    200 %, the view shows the native sheet's pixels there."""
    if not os.path.exists(font):
        print('skipped: the layout at %d px (%s missing)' % (width, font))
        return
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': width, 'height': 800, 'deviceScaleFactor': 1, 'mobile': False})
    try:
        choose(driver, os.path.join(ROOT, 'samples/shnmk16min.fnt'), {'range': '3021-3021'})
        before = driver.execute_script(LAYOUT)
        folder = tempfile.mkdtemp(dir=work)
        path = os.path.join(folder, 'plane-%d.pcf.gz' % width)
        shutil.copyfile(font, path)
        choose(driver, path, {})
        after = driver.execute_script(LAYOUT)
        # WEB_SHOTS=DIR keeps a picture of the window, to look at.
        if os.environ.get('WEB_SHOTS'):
            driver.save_screenshot(os.path.join(os.environ['WEB_SHOTS'], 'plane-%d.png' % width))
        expected, _, _ = native(glyphport, path, os.path.basename(path), [], tempfile.mkdtemp(dir=work))
        for zoom in (1, 2):
            Select(driver.find_element(By.ID, 'zoom')).select_by_value(str(zoom))
            driver.execute_script("document.getElementById('sheet-view').scrollTo(arguments[0], arguments[1])",
                                  1501 * zoom, 1203 * zoom)
            time.sleep(0.3)
            shot = decode_png(driver.find_element(By.ID, 'sheet').screenshot_as_png)
            high, wide = len(shot) // zoom, len(shot[0]) // zoom
            sheet = decode_png(sheet_of(expected), (1501, 1203, wide, high))
            check(all(shot[y][x] == sheet[y // zoom][x // zoom] for y in range(high * zoom) for x in range(wide * zoom)),
                  '%d x 800: the view at %d %% is not the sheet there' % (width, zoom * 100))
        Select(driver.find_element(By.ID, 'zoom')).select_by_value('1')
    finally:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})

    def apart(a, b):
        return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]

    where = '%d x 800' % width
    check(after['sheet_width'] > width, where + ': the sheet is no wider than the window')
    check(after['page_width'] <= after['window_width'], where + ': the page scrolls sideways (%d px wide)' %
          after['page_width'])
    check(after['view_scrolls'] and after['view'][2] <= after['window_width'],
          where + ': the sheet does not scroll in its own box (%r)' % after['view'])
    check(after['input'] == before['input'], where + ': the options moved: %r, before %r' % (after['input'],
                                                                                         before['input']))
    check(apart(after['input'], after['result']) and apart(after['zoom'], after['text']),
          where + ': the results lie over the options: %r' % after)
    print('ok: a whole plane at %d x 800' % width)


def check_glyph(driver, glyphport, work, fixture):
    """One glyph's sheet: its screenshot is the native sheet, pixel for pixel;
    亜 has the strokes it has in the sample; hovering it names it."""
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, 'shnmk16min.fnt')
    shutil.copyfile(fixture, path)
    expected, _, _ = native(glyphport, fixture, 'shnmk16min.fnt', ['--range', '3021-3021', '--scale', '1'],
                         tempfile.mkdtemp(dir=work))
    choose(driver, path, {'range': '3021-3021', 'scale': '1'})
    canvas = driver.find_element(By.ID, 'sheet')
    shot = decode_png(canvas.screenshot_as_png)
    sheet = decode_png(sheet_of(expected))
    check(shot == sheet, 'the screenshot of the sheet of 0x3021 is not the native sheet')
    # The cell starts inside the first grid line; the glyph's top row is
    # blank, its second row inked from dot 2, its bottom stroke from dot 1.
    grid = next((x, y) for y, row in enumerate(shot) for x, p in enumerate(row) if p == (0xC0,) * 3)
    x, y = grid[0] + 1, grid[1] + 1
    dots = [(shot[y + row][x + dot] == (0, 0, 0)) for row, dot in [(0, 8), (1, 1), (1, 2), (1, 15), (14, 0), (14, 1)]]
    check(dots == [False, False, True, True, False, True], '亜 in the screenshot: %r' % dots)
    size = canvas.size
    ActionChains(driver).move_to_element_with_offset(
        canvas, x + 8 - size['width'] // 2, y + 8 - size['height'] // 2).perform()
    WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, 'cell-info').text != '')
    info = driver.find_element(By.ID, 'cell-info').text.split()
    check(info == ['亜', 'JIS', '3021', 'Shift_JIS', '889F', 'U+4E9C'], 'hovering 亜 shows %r' % info)
    print('ok: one glyph, screenshot and hover')


def check_compact_hover(driver, work, fixture):
    """A compact sheet of a text names its characters too: the middle of the
    one cell of 亜's sheet."""
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, 'shnmk16min.fnt')
    shutil.copyfile(fixture, path)
    choose(driver, path, {'text': '亜', 'scale': '1'})
    canvas = driver.find_element(By.ID, 'sheet')
    ActionChains(driver).move_to_element(canvas).perform()
    WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, 'cell-info').text != '')
    info = driver.find_element(By.ID, 'cell-info').text.split()
    check(info == ['亜', 'JIS', '3021', 'Shift_JIS', '889F', 'U+4E9C'], 'hovering 亜 on a compact sheet shows %r' % info)
    print('ok: hover on a compact sheet')


def check_preview(driver, glyphport, work):
    """The test string under the sheet: its screenshot is the native
    --preview picture of the same options, both widths on one baseline."""
    font = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'
    if not os.path.exists(font):
        print('skipped: the test string (%s missing)' % font)
        return
    folder = tempfile.mkdtemp(dir=work)
    path = os.path.join(folder, 'preview.ttf')
    shutil.copyfile(font, path)
    shown = '温度 25.0℃\nｽﾀｰﾄ OK'
    native_folder = tempfile.mkdtemp(dir=work)
    shutil.copyfile(font, os.path.join(native_folder, 'preview.ttf'))
    run = subprocess.run([glyphport, '-v', '--size', '16', '--text', shown, '--preview', shown, '--', 'preview.ttf',
                          'preview-preview.png'], cwd=native_folder, capture_output=True)
    check(run.returncode == 0, 'the native preview failed: ' + run.stderr.decode())
    with open(os.path.join(native_folder, 'preview-preview.png'), 'rb') as f:
        picture = decode_png(f.read())
    driver.execute_script("document.getElementById('preview-text').value = arguments[0];", shown)
    choose(driver, path, {'size': '16', 'text': shown})
    canvas = driver.find_element(By.ID, 'preview')
    check(canvas.get_attribute('data-drawn') == 'preview.ttf', 'the test string: no picture shown')
    check(decode_png(canvas.screenshot_as_png) == picture,
          'the screenshot of the test string is not the native --preview picture')
    driver.execute_script("document.getElementById('preview-text').value = '';")
    print('ok: the test string under the sheet')


def main():
    web, glyphport = sys.argv[1], os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix='web-test-')
    try:
        os.mkdir(os.path.join(work, 'downloads'))
        server, served = start_server(web)
        url = 'http://127.0.0.1:%d/' % server.server_address[1]
        try:
            driver = start_chromium(os.path.join(work, 'profile'), os.path.join(work, 'downloads'),
                                    '127.0.0.1:%d' % server.server_address[1])
        except WebDriverException as error:
            print('web tests: skipped: Chromium cannot start: ' + str(error).strip().splitlines()[0])
            server.shutdown()
            return 0
        try:
            driver.get(url)
            WebDriverWait(driver, 60).until(lambda d: d.find_element(By.ID, 'status').get_attribute(
                'data-state') == 'idle')
            check(sorted(set(served['requests']) - {url[:-1] + ICON}) == sorted(url[:-1] + f for f in PAGE_FILES),
                  'the page fetched %r' % served['requests'])
            # Its icon too is the page's own: no error of its security policy, nor any other.
            errors = [entry['message'] for entry in driver.get_log('browser') if entry['level'] == 'SEVERE']
            check(errors == [], 'loading the page logged %r' % errors)
            check(os.path.isfile(os.path.join(web, ICON[1:])), 'the page holds no icon')
            placeholder = driver.find_element(By.ID, 'cell').get_attribute('placeholder')
            check(not re.fullmatch(r'\d+x\d+', placeholder), 'the Cell field shows %r as if it were set' % placeholder)
            check('FreeType' in driver.find_element(By.ID, 'versions').text, 'no versions in the footer')
            # The controls take their bounds from the module: what the program refuses past.
            refused = subprocess.run([glyphport, '--size', '0', 'x', 'y.fnt'], capture_output=True).stderr.decode()
            most = refused.split('\n')[0].rsplit(' ', 1)[-1]
            got = driver.find_element(By.ID, 'size').get_attribute('max')
            check(got == most, 'the size control goes to %r, glyphport to %r' % (got, most))
            for link in driver.find_elements(By.CSS_SELECTOR, 'footer a'):
                href = link.get_attribute('href')
                check(href.startswith(url) and os.path.isfile(os.path.join(web, href[len(url):])),
                      'the footer links to %s, which the page does not hold' % href)
            # From here on the page is on its own: nothing is served, and
            # any request at all is a failure.
            served['online'] = False
            served['requests'] = []

            empty = os.path.join(work, 'empty.fnt')
            open(empty, 'wb').close()
            # The page inflates a gzip font itself; one it cannot inflate
            # whole goes to glyphport as it came.
            cut = os.path.join(work, 'cut.pcf.gz')
            twice = os.path.join(work, 'twice.pcf.gz')
            if os.path.exists('/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz'):
                with open('/usr/share/fonts/X11/misc/shnm8x16r.pcf.gz', 'rb') as f:
                    member = f.read()
                with open(cut, 'wb') as f:
                    f.write(member[:len(member) // 2])
                with open(twice, 'wb') as f:
                    f.write(member + member)
            jpeg = '/usr/share/emscripten/tests/screenshot.jpg'
            keep = os.path.join(work, 'keep.txt')
            with open(keep, 'w', encoding='utf-8') as f:
                f.write('漢字の\nテキスト\n')
            # Just under the 256 MiB that a font may have, nearly all one letter.
            long_text = os.path.join(work, 'long.txt')
            with open(long_text, 'wb') as f:
                f.write('温'.encode())
                f.write(b'A' * (268435000 - 3))
            cases = [
                ('the sample FONTX2', os.path.join(ROOT, 'samples/shnmk16min.fnt'), 'shnmk16min.fnt', {}, []),
                ('a Debian PCF', '/usr/share/fonts/X11/misc/shnmk16.pcf.gz', 'shnmk16.pcf.gz', {}, []),
                ('IPAGothic at 16 px', '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf', 'ipag.ttf',
                 {'size': '16'}, ['--size', '16'], None, ['ipag-16.png', 'ipag-16.fnt', 'ipag-16.bdf', 'ipag-16.h']),
                ('IPAGothic at 24 px, the font\'s own hinting', '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf',
                 'ipag-hinted.ttf', {'size': '24', 'hinting': 'font'}, ['--size', '24', '--hinting', 'font']),
                ('IPAGothic half-width, ASCII at 0x5C', '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf',
                 'ipag-ascii.ttf', {'size': '16', 'width': '--half', 'ascii': True}, ['--size', '16', '--ascii'], None,
                 ['ipag-ascii-16-half.png', 'ipag-ascii-16-half.fnt', 'ipag-ascii-16-half.bdf', 'ipag-ascii-16-half.h']),
                # A text's fonts of both widths in one go, named apart.
                ('both widths of a text', '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf', 'ipag.ttf',
                 {'size': '12', 'width': 'both', 'text': '漢字のABC ｱｲ'}, ['--text', '漢字のABC ｱｲ', '--size', '12'], None,
                 ['ipag-12.png', 'ipag-12.fnt', 'ipag-12h.fnt', 'ipag-12.bdf', 'ipag-12h.bdf', 'ipag-12.h']),
                ('a collection\'s second face', '/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc', 'zenhei.ttc',
                 {'size': '16', 'face': '1'}, ['--size', '16', '--face', '1'], None,
                 ['zenhei-face1-16.png', 'zenhei-face1-16.fnt', 'zenhei-face1-16.bdf', 'zenhei-face1-16.h']),
                # Each run gets the options that apply to it: the array's name
                # and the sheet's scale break no other output.
                ('bold, as a named C array', os.path.join(ROOT, 'samples/shnm8x16r.fnt'), '8x16-r.fnt',
                 {'bold': True, 'symbol': 'font_8x16', 'scale': '3', 'name': 'BOLD8'},
                 ['--bold', '--name', 'BOLD8', '--symbol', 'font_8x16', '--scale', '3']),
                # The sheet alone fails: the page says so, not "done".
                ('a sheet too large', os.path.join(ROOT, 'samples/shnmk16min.fnt'), 'huge.fnt', {'scale': '64'},
                 ['--scale', '64']),
                ('the BTRON sample', os.path.join(ROOT, 'samples/mincho16.btron'), 'mincho16.btron', {}, []),
                ('a half-width range as Unicode BDF', os.path.join(ROOT, 'samples/shnm8x16r.fnt'), 'shnm8x16r.fnt',
                 {'range': '20-7E', 'encoding': 'unicode'}, ['--range', '20-7E', '--encoding', 'unicode']),
                ('characters and ranges', os.path.join(ROOT, 'samples/shnmk16min.fnt'), 'subset.fnt',
                 {'range': '2421-2423, U+30A1-U+30A3', 'text': ' 亜あア\n'},
                 ['--range', '2421-2423', '--range', 'U+30A1-U+30A3', '--text', ' 亜あア\n']),
                ('a compact sheet labelled in Shift_JIS', os.path.join(ROOT, 'samples/shnmk16min.fnt'),
                 'compact.fnt', {'range': '3021-307E', 'compact': True, 'columns': '10', 'labels': 'sjis'},
                 ['--range', '3021-307E', '--compact', '--columns', '10', '--labels', 'sjis']),
                ('characters from a file', '/usr/share/fonts/X11/misc/shnmk16.pcf.gz', 'text-file.pcf.gz',
                 {'text-file': keep}, ['--text-file', 'keep.txt']),
                ('characters from a file of 256 MiB', os.path.join(ROOT, 'samples/shnmk16min.fnt'), 'long-text.fnt',
                 {'text-file': long_text}, ['--text-file', 'long.txt']),
                ('a JPEG named .ttf', jpeg, 'photo.ttf', {}, []),
                ('a gzip font cut short', cut, 'cut.pcf.gz', {}, []),
                ('a gzip font of two members', twice, 'twice.pcf.gz', {}, []),
                ('an empty file', empty, 'empty.fnt', {}, []),
                # The page's messages name its controls, not options.
                ('a usage error', os.path.join(ROOT, 'samples/shnmk16min.fnt'), 'bad-cell.fnt', {'cell': '16'},
                 ['--cell', '16'], 'glyphport: the Cell field takes WIDTHxHEIGHT in dots, each from 1 to 255'),
                ('IPAGothic without a size', '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf', 'no-size.ttf', {},
                 [], 'glyphport: no-size.ttf: a scalable font needs the Size field'),
            ]
            for label, font, name, controls, args, *says in cases:
                if not os.path.exists(font):
                    print('skipped: %s (%s missing)' % (label, font))
                    continue
                check_case(driver, glyphport, work, label, font, name, controls, args, *says)
            for width in (1280, 400):
                check_layout(driver, glyphport, work, '/usr/share/fonts/X11/misc/shnmk16.pcf.gz', width)
            check_glyph(driver, glyphport, work, os.path.join(ROOT, 'samples/shnmk16min.fnt'))
            check_compact_hover(driver, work, os.path.join(ROOT, 'samples/shnmk16min.fnt'))
            check_preview(driver, glyphport, work)
            check(served['requests'] == [], 'requests after the page loaded: %r' % served['requests'])
        finally:
            driver.quit()
            server.shutdown()
            server.server_close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print('web tests: %d failed' % len(failures))
        return 1
    print('web tests: ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
