// The sheet on the screen: the module gives its rows of palette indices as
// it draws them for glyphport's PNG (a 2-bit sheet of the whole plane is
// 2 MB, where a decoded picture would be 32 MB and its copies for the screen
// more), and only the part in view is painted, into a canvas the size of the
// view, at each scroll, resize and zoom.
'use strict';

const sheet_view = (() => {
  let picture = null;  // {width, height, depth, stride, rows, colours}, as the worker gives it
  let zoom = 1;
  let painting = 0;    // the frame asked for, if any
  let frame = null;    // the ImageData painted last, used again while the view keeps its size

  const view = () => document.getElementById('sheet-view');
  const space = () => document.getElementById('sheet-space');
  const canvas = () => document.getElementById('sheet');

  // The part of the sheet in view, painted pixel for pixel at the zoom.
  function paint() {
    painting = 0;
    const target = canvas();
    if (!picture) {
      target.width = 0;
      target.height = 0;
      return;
    }
    const box = view();
    const shown_width = Math.min(box.clientWidth, Math.ceil(picture.width * zoom));
    const shown_height = Math.min(box.clientHeight, Math.ceil(picture.height * zoom));
    if (target.width !== shown_width || target.height !== shown_height) {
      target.width = shown_width;
      target.height = shown_height;
    }
    if (shown_width === 0 || shown_height === 0)
      return;
    const left = Math.floor(box.scrollLeft / zoom);
    const top = Math.floor(box.scrollTop / zoom);
    const width = Math.min(picture.width - left, Math.ceil(shown_width / zoom) + 1);
    const height = Math.min(picture.height - top, Math.ceil(shown_height / zoom) + 1);
    if (width <= 0 || height <= 0)
      return;
    if (!frame || frame.width !== width || frame.height !== height)
      frame = new ImageData(width, height);
    const image = frame;
    const out = new Uint32Array(image.data.buffer);
    const {depth, stride, rows, colours} = picture;
    const per_byte = 8 / depth;
    const mask = (1 << depth) - 1;
    for (let y = 0; y < height; y++) {
      const row = (top + y) * stride;
      for (let x = 0, at = y * width; x < width; x++, at++) {
        const dot = left + x;
        const shift = 8 - depth * (dot % per_byte + 1);
        out[at] = colours[(rows[row + Math.floor(dot / per_byte)] >> shift) & mask];
      }
    }
    const context = target.getContext('2d');
    const dx = left * zoom - box.scrollLeft;
    const dy = top * zoom - box.scrollTop;
    if (zoom === 1) {
      context.putImageData(image, dx, dy);
      return;
    }
    const part = new OffscreenCanvas(width, height);
    part.getContext('2d').putImageData(image, 0, 0);
    context.imageSmoothingEnabled = false;
    context.clearRect(0, 0, target.width, target.height);
    context.drawImage(part, dx, dy, width * zoom, height * zoom);
  }

  function repaint() {
    if (!painting)
      painting = requestAnimationFrame(paint);
  }

  function lay_out() {
    const room = space();
    room.style.width = picture ? picture.width * zoom + 'px' : '0';
    room.style.height = picture ? picture.height * zoom + 'px' : '0';
  }

  addEventListener('resize', repaint);
  view().addEventListener('scroll', repaint, {passive: true});

  return {
    // Shows an unpacked sheet from its top left, painted at once; gives the
    // one before back, to be handed on.
    show(unpacked) {
      const before = picture;
      picture = unpacked;
      lay_out();
      view().scrollTo(0, 0);
      if (painting)
        cancelAnimationFrame(painting);
      paint();
      return before;
    },
    // Shows no sheet; gives the one before back.
    clear() {
      const before = picture;
      picture = null;
      lay_out();
      paint();
      return before;
    },
    set_zoom(value) {
      zoom = value;
      lay_out();
      repaint();
    },
    // The sheet's pixel under a mouse event, or null off the sheet.
    pixel(event) {
      if (!picture)
        return null;
      const room = space().getBoundingClientRect();
      const x = Math.floor((event.clientX - room.left) / zoom);
      const y = Math.floor((event.clientY - room.top) / zoom);
      return x >= 0 && y >= 0 && x < picture.width && y < picture.height ? {x, y} : null;
    },
    size: () => (picture ? {width: picture.width, height: picture.height} : {width: 0, height: 0}),
  };
})();
