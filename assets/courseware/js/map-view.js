/* Draws a terrain as a contour map into an SVG: colour layers, contour lines with
   their elevations, and the landform's own symbols. The interactive lab and the
   quiz both use it; only the lab adds a section line. */
(function (ns) {
  'use strict';

  var SVG_NS = 'http://www.w3.org/2000/svg';
  var VIEW = 1000;                 // the map's drawing units across
  var GRID = 161;                  // samples per side: fine enough for a cliff to read as one line

  function el(name, attrs, parent) {
    var node = document.createElementNS(SVG_NS, name);
    if (attrs) Object.keys(attrs).forEach(function (k) { node.setAttribute(k, attrs[k]); });
    if (parent) parent.appendChild(node);
    return node;
  }

  function pathOf(points, scale) {
    var d = '';
    for (var k = 0; k < points.length; k++) {
      d += (k ? 'L' : 'M') + (points[k][0] * scale).toFixed(1) + ' ' + (points[k][1] * scale).toFixed(1);
    }
    return d;
  }

  // Layer colours from lowland green to upland brown, as on printed school maps.
  var RAMP = [[198, 228, 184], [226, 236, 178], [243, 228, 170], [236, 204, 150], [219, 176, 128], [200, 150, 110]];
  function rampColour(t) {
    var f = Math.max(0, Math.min(0.9999, t)) * (RAMP.length - 1);
    var i = Math.floor(f), u = f - i, a = RAMP[i], b = RAMP[i + 1];
    return [a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u];
  }

  // Colour layers in bands between contour levels, painted once into a bitmap.
  function tintImage(grid, interval) {
    var canvas = document.createElement('canvas');
    var size = 320;
    canvas.width = canvas.height = size;
    var ctx = canvas.getContext('2d');
    var img = ctx.createImageData(size, size);
    var lo = Math.floor(grid.min / interval) * interval;
    var hi = Math.ceil(grid.max / interval) * interval;
    for (var py = 0; py < size; py++) {
      for (var px = 0; px < size; px++) {
        var h = ns.heightAt(grid, px / (size - 1), py / (size - 1));
        var band = Math.floor((h - lo) / interval);
        var c = rampColour((band + 0.5) * interval / Math.max(interval, hi - lo));
        var o = (py * size + px) * 4;
        img.data[o] = c[0]; img.data[o + 1] = c[1]; img.data[o + 2] = c[2]; img.data[o + 3] = 255;
      }
    }
    ctx.putImageData(img, 0, 0);
    return canvas.toDataURL('image/png');
  }

  function MapView(svg, terrain, options) {
    this.svg = svg;
    this.terrain = terrain;
    this.options = options || {};
    this.interval = terrain.interval;
    this.tint = this.options.tint !== false;
    this.grid = ns.sampleGrid(terrain, GRID);
    svg.setAttribute('viewBox', '0 0 ' + VIEW + ' ' + VIEW);
    svg.classList.add('contour-map');
    this.base = el('g', { 'class': 'map-base' }, svg);
    this.overlay = el('g', { 'class': 'map-overlay' }, svg);
    this.draw();
  }

  MapView.prototype.heightAt = function (x, y) { return ns.heightAt(this.grid, x, y); };

  MapView.prototype.setInterval = function (interval) {
    this.interval = interval;
    this.draw();
  };

  MapView.prototype.setTint = function (on) {
    this.tint = on;
    this.draw();
  };

  MapView.prototype.draw = function () {
    var t = ns.i18n.t;
    var g = this.base;
    while (g.firstChild) g.removeChild(g.firstChild);
    var terrain = this.terrain;

    el('rect', { x: 0, y: 0, width: VIEW, height: VIEW, 'class': 'map-paper' }, g);
    if (this.tint) {
      el('image', { x: 0, y: 0, width: VIEW, height: VIEW, href: tintImage(this.grid, this.interval), preserveAspectRatio: 'none' }, g);
    }

    var traced = ns.traceAll(this.grid, this.interval);
    var lines = el('g', { 'class': 'contour-lines' }, g);
    traced.forEach(function (entry) {
      entry.lines.forEach(function (line) {
        el('path', { d: pathOf(line.points, VIEW), 'data-level': entry.level }, lines);
      });
    });

    if (terrain.stream) el('path', { d: pathOf(terrain.stream, VIEW), 'class': 'map-stream' }, g);
    if (terrain.crest) el('path', { d: pathOf(terrain.crest, VIEW), 'class': 'map-crest' }, g);
    if (terrain.cliffFace) this.drawCliff(g, terrain.cliffFace);

    var labels = el('g', { 'class': 'contour-labels' }, g);
    var obstacles = [];
    (terrain.marks || []).forEach(function (m) {
      obstacles.push({ x: m.x, y: m.y }, { x: m.x, y: m.y + 0.045 });
      if (m.kind === 'saddle') obstacles.push({ x: m.x, y: m.y - 0.04 });
    });
    (terrain.cliffFace || []).forEach(function (pt, k) {
      if (k % 2 === 0) obstacles.push({ x: pt[0], y: pt[1] });
    });
    if (!this.options.bare) obstacles.push({ x: 0.94, y: 0.07 }, { x: 0.94, y: 0.12 }, { x: 0.07, y: 0.96 }, { x: 0.14, y: 0.96 });
    (terrain.slopeTags || []).forEach(function (tag) {
      obstacles.push({ x: tag.x - 0.05, y: tag.y }, { x: tag.x + 0.05, y: tag.y });
    });
    ns.placeLabels(traced, VIEW, 150, this.options.bare ? 80 : 44, obstacles).forEach(function (p) {
      el('text', {
        x: p.x.toFixed(1), y: p.y.toFixed(1),
        transform: 'rotate(' + p.angle.toFixed(1) + ' ' + p.x.toFixed(1) + ' ' + p.y.toFixed(1) + ')'
      }, labels).textContent = String(p.level);
    });

    var self = this;
    (terrain.marks || []).forEach(function (m) {
      var x = m.x * VIEW, y = m.y * VIEW;
      if (m.kind === 'summit') {
        el('path', { d: 'M' + x + ' ' + (y - 16) + 'l14 24h-28z', 'class': 'map-summit' }, g);
        el('text', { x: x, y: y + 44, 'class': 'map-mark-text' }, g).textContent = Math.round(self.heightAt(m.x, m.y));
      } else if (m.kind === 'saddle') {
        el('path', { d: 'M' + (x - 22) + ' ' + (y - 26) + 'q16 26 0 52M' + (x + 22) + ' ' + (y - 26) + 'q-16 26 0 52', 'class': 'map-saddle' }, g);
        el('text', { x: x, y: y - 40, 'class': 'map-mark-text' }, g).textContent = t('mark.saddle');
      }
    });
    (terrain.slopeTags || []).forEach(function (tag) {
      el('text', { x: tag.x * VIEW, y: tag.y * VIEW, 'class': 'map-tag' }, g).textContent = t(tag.key);
    });

    if (!this.options.bare) this.drawFurniture(g);
  };

  // Ticks on the low side of the cliff line, as the standard cliff symbol has them.
  MapView.prototype.drawCliff = function (g, pts) {
    el('path', { d: pathOf(pts, VIEW), 'class': 'map-cliff' }, g);
    var d = '';
    for (var k = 1; k < pts.length; k++) {
      var x0 = pts[k - 1][0] * VIEW, y0 = pts[k - 1][1] * VIEW, x1 = pts[k][0] * VIEW, y1 = pts[k][1] * VIEW;
      var len = Math.hypot(x1 - x0, y1 - y0);
      // Normal pointing east, towards the foot of the cliff.
      var nx = (y1 - y0) / len, ny = -(x1 - x0) / len;
      if (nx < 0) { nx = -nx; ny = -ny; }
      var mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      d += 'M' + mx.toFixed(1) + ' ' + my.toFixed(1) + 'l' + (nx * 16).toFixed(1) + ' ' + (ny * 16).toFixed(1);
    }
    el('path', { d: d, 'class': 'map-cliff-ticks' }, g);
  };

  // North arrow and scale bar: a map is not a map without them.
  MapView.prototype.drawFurniture = function (g) {
    var t = ns.i18n.t;
    var f = el('g', { 'class': 'map-furniture' }, g);
    el('path', { d: 'M940 40l18 50l-18 -12l-18 12z', 'class': 'map-north' }, f);
    el('text', { x: 940, y: 122, 'class': 'map-north-text' }, f).textContent = t('north');
    var metres = 500;
    var len = metres / this.terrain.size * VIEW;
    el('rect', { x: 30, y: 940, width: len + 20, height: 46, rx: 8, 'class': 'map-scale-back' }, f);
    el('path', { d: 'M40 966v10h' + len + 'v-10', 'class': 'map-scale' }, f);
    el('text', { x: 40 + len / 2, y: 962, 'class': 'map-scale-text' }, f).textContent = t('scale', metres);
  };

  ns.MapView = MapView;
  ns.rampColour = rampColour;
  ns.svgEl = el;
  ns.MAP_VIEW = VIEW;
})(window.Contour = window.Contour || {});
