#!/usr/bin/python3
"""The web page against the native glyphport (see bench/README.md).

    web_page.py WEBDIR GLYPHPORT ROUNDS

Prints the time from giving the page a font to its drawn sheet next to the
native program drawing the same sheet, and to all its outputs offered next to
the native program writing each, in pairs of runs taken in turn, for
shnmk16.pcf.gz and IPAGothic at 16 px; the peak private memory of the tab's
process over ten conversions (unifont, then shnmk16 nine times: sampled, the
browser's program files that every process maps are not the tab's) and what
it holds once each run is over; and how long the page went without a frame
while a 9 MB BDF font converted."""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'tests', 'web'))
import page_test  # noqa: E402  (the tests' server and Chromium set-up)
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

MISC = '/usr/share/fonts/X11/misc/'
IPAG = '/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf'


def descendants(root):
    children = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % pid) as f:
                parent = int(f.read().rsplit(')', 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(pid))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderers(driver):
    found = set()
    for pid in descendants(driver.service.process.pid):
        try:
            with open('/proc/%d/cmdline' % pid, 'rb') as f:
                if b'--type=renderer' in f.read():
                    found.add(pid)
        except OSError:
            continue
    return found


def private_kib(pid):
    """The memory of a process that is its alone: anonymous and shared-memory
    pages, not the browser's mapped program files."""
    try:
        with open('/proc/%d/status' % pid) as f:
            return sum(int(line.split()[1]) for line in f if line.startswith(('RssAnon:', 'RssShmem:')))
    except OSError:
        return 0


class Sampler(threading.Thread):
    """The peak of private_kib of each renderer, sampled every 5 ms while it
    runs; the tab's is the largest (the others draw the browser's own pages)."""

    def __init__(self, driver):
        super().__init__(daemon=True)
        self.driver, self.peaks, self.running = driver, {}, True

    def sample(self):
        for pid in renderers(self.driver):
            self.peaks[pid] = max(self.peaks.get(pid, 0), private_kib(pid))

    def run(self):
        while self.running:
            self.sample()
            time.sleep(0.005)

    def peak(self):
        self.sample()
        return max(self.peaks.values(), default=0)


# The longest time between two frames of the page, from now on.
FRAME_GAPS = '''
    window.frame_gaps = {longest: 0, last: performance.now(), on: true};
    const tick = (now) => {
        const gaps = window.frame_gaps;
        gaps.longest = Math.max(gaps.longest, now - gaps.last);
        gaps.last = now;
        if (gaps.on)
            requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);'''


def page_run(driver, path, controls=None):
    """The seconds from the font's choice to its drawn sheet, and to every
    output offered."""
    page_test.choose(driver, path, controls or {})
    return driver.execute_script(
        "return [performance.measure('sheet', 'font-chosen', 'sheet-drawn').duration / 1000,"
        " performance.measure('outputs', 'font-chosen', 'outputs-done').duration / 1000]")


# What the page writes of a font, its sheet first, with the options the benchmark leaves as they are.
PAGE_OUTPUTS = ['png', 'fnt', 'h', 'bdf']


def native_run(glyphport, path, folder, options=(), outputs=('png',)):
    name = os.path.basename(path)
    start = time.perf_counter()
    for kind in outputs:
        subprocess.run([glyphport, '-v', *options, '--', path, os.path.join(folder, name.split('.')[0] + '.' + kind)],
                       check=True, capture_output=True)
    return time.perf_counter() - start


def main():
    web, glyphport, rounds = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
    work = tempfile.mkdtemp(prefix='web-bench-')
    server, _ = page_test.start_server(web)
    driver = page_test.start_chromium(os.path.join(work, 'profile'), work, '127.0.0.1:%d' % server.server_address[1])
    try:
        driver.get('http://127.0.0.1:%d/' % server.server_address[1])
        WebDriverWait(driver, 60).until(
            lambda d: d.find_element(By.ID, 'status').get_attribute('data-state') == 'idle')
        sampler = Sampler(driver)
        loaded = sampler.peak()
        sampler.start()
        # Ten conversions: unifont, then shnmk16 nine times, each paired with
        # the native run; the page takes a new name as a new font, so each
        # run is a copy of the font under a name of its own.
        seconds, _ = page_run(driver, MISC + 'unifont.pcf.gz')
        time.sleep(0.5)
        unifont = sampler.peak()
        held = [private_kib(max(renderers(driver), key=private_kib))]
        page, native, page_all, native_all = [], [], [], []
        for i in range(9):
            copy = os.path.join(work, 'shnmk16-%d.pcf.gz' % i)
            with open(MISC + 'shnmk16.pcf.gz', 'rb') as source, open(copy, 'wb') as target:
                target.write(source.read())
            sheet, outputs = page_run(driver, copy)
            page.append(sheet)
            page_all.append(outputs)
            native.append(native_run(glyphport, copy, work))
            native_all.append(native_run(glyphport, copy, work, outputs=PAGE_OUTPUTS))
            time.sleep(0.5)
            held.append(private_kib(max(renderers(driver), key=private_kib)))
        ten = sampler.peak()
        ipag_page, ipag_native, ipag_page_all, ipag_native_all = [], [], [], []
        for i in range(rounds):
            copy = os.path.join(work, 'ipag-%d.ttf' % i)
            with open(IPAG, 'rb') as source, open(copy, 'wb') as target:
                target.write(source.read())
            sheet, outputs = page_run(driver, copy, {'size': '16'})
            ipag_page.append(sheet)
            ipag_page_all.append(outputs)
            ipag_native.append(native_run(glyphport, copy, work, ['--size', '16']))
            ipag_native_all.append(native_run(glyphport, copy, work, ['--size', '16'], PAGE_OUTPUTS))
        # A font of some 10 MB: the page must stay live while the worker reads it.
        bdf = os.path.join(work, 'unifont.bdf')
        with open(bdf, 'wb') as f:
            subprocess.run(['pcf2bdf', MISC + 'unifont.pcf.gz'], stdout=f, check=True)
        sampler.peaks = {}
        driver.execute_script(FRAME_GAPS)
        big, _ = page_run(driver, bdf)
        gap = driver.execute_script('window.frame_gaps.on = false; return window.frame_gaps.longest')
        time.sleep(0.5)
        sampler.running = False
        print('unifont as BDF (%.1f MB): a drawn sheet in %.2f s, the page\'s longest frame meanwhile %.0f ms, '
              'tab peak memory %.0f MB' % (os.path.getsize(bdf) / 1e6, big, gap, sampler.peak() / 1024))
        for label, pages, natives, what in [
                ('shnmk16.pcf.gz', page, native, 'to a drawn sheet'),
                ('shnmk16.pcf.gz', page_all, native_all, 'to its %d outputs' % len(PAGE_OUTPUTS)),
                ('ipag.ttf --size 16', ipag_page, ipag_native, 'to a drawn sheet'),
                ('ipag.ttf --size 16', ipag_page_all, ipag_native_all, 'to its %d outputs' % len(PAGE_OUTPUTS))]:
            ratio = statistics.median(p / n for p, n in zip(pages, natives))
            print('%s %s: page %.3f s, native %.3f s, %.2fx (median ratio of %d pairs)' %
                  (label, what, statistics.median(pages), statistics.median(natives), ratio, len(pages)))
        print('tab peak memory: %.0f MB with unifont.pcf.gz drawn in %.2f s as the first font, %.0f MB over the ten '
              'conversions (%.0f MB once the page had loaded)' % (unifont / 1024, seconds, ten / 1024, loaded / 1024))
        print('tab memory held after each of the ten: ' + ' '.join('%.0f' % (kib / 1024) for kib in held) + ' MB')
    finally:
        driver.quit()
        server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main())
