/* One interactive exercise: a contour map beside its cross-section. Students drag
   a section line across the map (mouse, pen or touch) or move its ends with the
   arrow keys; the profile along the line is redrawn on every move. */
(function (ns) {
  'use strict';

  var el = function (n, a, p) { return ns.svgEl(n, a, p); };
  var VIEW = ns.MAP_VIEW;
  var SAMPLES = 240;
  var MIN_SECTION = 0.04;          // shorter than this a click was not meant as a new line
  var P = { w: 1000, h: 450, left: 100, right: 30, top: 48, bottom: 84 };

  function clamp01(v) { return Math.max(0, Math.min(1, v)); }

  // A round step (100, 200, 250, 500 …) that gives a handful of ticks.
  function niceStep(span, wanted) {
    var raw = span / wanted;
    var p = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10));
    var steps = [1, 2, 2.5, 5, 10];
    for (var i = 0; i < steps.length; i++) if (steps[i] * p >= raw) return steps[i] * p;
    return 10 * p;
  }

  function ContourLab(root, terrain, options) {
    this.root = root;
    this.terrain = terrain;
    this.options = options || {};
    this.section = terrain.section.slice();
    this.drag = null;
    this.build();
    this.map = new ns.MapView(this.mapSvg, terrain, { tint: true });
    this.grid = this.map.grid;
    this.block = new ns.Terrain3D(this.blockCanvas, this.map);
    this.buildSectionLayer();
    this.update();
    var self = this;
    ns.i18n.onChange(function () { self.relabel(); });
  }

  ContourLab.prototype.build = function () {
    var root = this.root, self = this;
    root.classList.add('lab');

    var mapBox = document.createElement('div');
    mapBox.className = 'lab-map';
    this.mapSvg = el('svg', { role: 'img' });
    mapBox.appendChild(this.mapSvg);
    this.readout = document.createElement('p');
    this.readout.className = 'lab-readout';
    this.readout.setAttribute('aria-live', 'polite');
    mapBox.appendChild(this.readout);

    var side = document.createElement('div');
    side.className = 'lab-side';
    this.profileSvg = el('svg', { viewBox: '0 0 ' + P.w + ' ' + P.h, role: 'img', 'class': 'profile' });
    side.appendChild(this.profileSvg);
    this.blockCanvas = document.createElement('canvas');
    this.blockCanvas.className = 'block-view';
    this.blockCanvas.hidden = true;
    side.appendChild(this.blockCanvas);

    var tools = document.createElement('div');
    tools.className = 'lab-tools';
    this.tintButton = document.createElement('button');
    this.tintButton.type = 'button';
    this.tintButton.className = 'chip';
    this.tintButton.setAttribute('aria-pressed', 'true');
    this.tintButton.addEventListener('click', function () {
      var on = self.tintButton.getAttribute('aria-pressed') !== 'true';
      self.tintButton.setAttribute('aria-pressed', on ? 'true' : 'false');
      self.map.setTint(on);
    });
    tools.appendChild(this.tintButton);

    // The block view takes the profile's place while it is on.
    this.blockButton = document.createElement('button');
    this.blockButton.type = 'button';
    this.blockButton.className = 'chip';
    this.blockButton.setAttribute('aria-pressed', 'false');
    this.blockButton.addEventListener('click', function () {
      var on = self.blockButton.getAttribute('aria-pressed') !== 'true';
      self.blockButton.setAttribute('aria-pressed', on ? 'true' : 'false');
      self.profileSvg.style.display = on ? 'none' : '';
      self.blockCanvas.hidden = !on;
      if (on) self.block.setSection(self.section);
    });
    tools.appendChild(this.blockButton);

    this.resetButton = document.createElement('button');
    this.resetButton.type = 'button';
    this.resetButton.className = 'chip';
    this.resetButton.addEventListener('click', function () {
      self.section = self.terrain.section.slice();
      self.update();
    });
    tools.appendChild(this.resetButton);

    if (this.options.intervals) {
      var group = document.createElement('div');
      group.className = 'segmented';
      group.setAttribute('role', 'radiogroup');
      this.intervalLabel = document.createElement('span');
      this.intervalLabel.className = 'segmented-label';
      group.appendChild(this.intervalLabel);
      this.intervalButtons = this.options.intervals.map(function (value) {
        var b = document.createElement('button');
        b.type = 'button';
        b.setAttribute('role', 'radio');
        b.setAttribute('aria-checked', value === self.terrain.interval ? 'true' : 'false');
        b.textContent = value + ' m';
        b.addEventListener('click', function () {
          self.intervalButtons.forEach(function (o) { o.setAttribute('aria-checked', o === b ? 'true' : 'false'); });
          self.map.setInterval(value);
          self.update();
        });
        group.appendChild(b);
        return b;
      });
      tools.appendChild(group);
    }
    side.appendChild(tools);

    var slot = root.querySelector('.lab-notes');
    root.insertBefore(mapBox, root.firstChild);
    if (slot) root.insertBefore(side, slot); else root.appendChild(side);
    if (slot) side.appendChild(slot);

    this.mapSvg.addEventListener('pointerdown', function (e) { self.onPointerDown(e); });
    this.mapSvg.addEventListener('pointermove', function (e) { self.onPointerMove(e); });
    this.mapSvg.addEventListener('pointerup', function (e) { self.onPointerUp(e); });
    this.mapSvg.addEventListener('pointercancel', function (e) { self.onPointerUp(e); });
    this.mapSvg.addEventListener('pointerleave', function () { if (!self.drag) { self.hover = null; self.showReadout(); } });
    this.profileSvg.addEventListener('pointermove', function (e) { self.onProfileMove(e); });
    this.profileSvg.addEventListener('pointerleave', function () { self.profileCursor(null); });
    this.relabelTools();
  };

  ContourLab.prototype.buildSectionLayer = function () {
    var o = this.map.overlay, self = this;
    this.sectionLine = el('line', { 'class': 'section-line' }, o);
    this.crossings = el('g', { 'class': 'section-crossings' }, o);
    this.cursorDot = el('circle', { r: 13, 'class': 'section-cursor', visibility: 'hidden' }, o);
    this.handles = ['A', 'B'].map(function (name, index) {
      var g = el('g', { 'class': 'section-handle', tabindex: '0', role: 'slider', focusable: 'true' }, o);
      el('circle', { r: 30, 'class': 'handle-ring' }, g);
      el('text', { y: 11 }, g).textContent = name;
      g.addEventListener('keydown', function (e) { self.onHandleKey(e, index); });
      return g;
    });
    this.relabel(true);
  };

  ContourLab.prototype.relabelTools = function () {
    var t = ns.i18n.t;
    this.tintButton.textContent = t('lab.tint');
    this.blockButton.textContent = t('lab.block');
    this.blockCanvas.setAttribute('aria-label', t('lab.blockLabel'));
    this.resetButton.textContent = t('lab.reset');
    if (this.intervalLabel) this.intervalLabel.textContent = t('lab.interval');
    this.mapSvg.setAttribute('aria-label', t('lab.mapLabel'));
    this.profileSvg.setAttribute('aria-label', t('lab.profileLabel'));
  };

  ContourLab.prototype.relabel = function (handlesOnly) {
    var t = ns.i18n.t;
    this.handles[0].setAttribute('aria-label', t('handle.a'));
    this.handles[1].setAttribute('aria-label', t('handle.b'));
    if (handlesOnly === true) return;
    this.relabelTools();
    this.map.draw();
    this.update();
  };

  // Pointer position in the map's unit square.
  ContourLab.prototype.toUnit = function (e) {
    var r = this.mapSvg.getBoundingClientRect();
    return [clamp01((e.clientX - r.left) / r.width), clamp01((e.clientY - r.top) / r.height)];
  };

  ContourLab.prototype.onPointerDown = function (e) {
    if (e.button !== undefined && e.button !== 0) return;
    var p = this.toUnit(e), s = this.section;
    var grab = 34 / VIEW * 1.4;    // a little larger than the drawn handle, for fingers
    var dA = Math.hypot(p[0] - s[0], p[1] - s[1]), dB = Math.hypot(p[0] - s[2], p[1] - s[3]);
    if (Math.min(dA, dB) <= grab) {
      this.drag = { end: dA <= dB ? 0 : 1, previous: null };
    } else {
      this.drag = { end: 1, previous: s.slice() };
      this.section = [p[0], p[1], p[0], p[1]];
    }
    this.mapSvg.setPointerCapture(e.pointerId);
    this.handles[this.drag.end].focus({ preventScroll: true });
    e.preventDefault();
    this.update();
  };

  ContourLab.prototype.onPointerMove = function (e) {
    var p = this.toUnit(e);
    if (!this.drag) {
      if (e.pointerType === 'mouse') { this.hover = p; this.showReadout(); }
      return;
    }
    this.section[this.drag.end * 2] = p[0];
    this.section[this.drag.end * 2 + 1] = p[1];
    this.hover = p;
    this.update();
  };

  ContourLab.prototype.onPointerUp = function (e) {
    if (!this.drag) return;
    var s = this.section;
    // A tap that drew no line puts the old one back rather than leaving a dot.
    if (this.drag.previous && Math.hypot(s[2] - s[0], s[3] - s[1]) < MIN_SECTION) this.section = this.drag.previous;
    this.drag = null;
    if (this.mapSvg.hasPointerCapture(e.pointerId)) this.mapSvg.releasePointerCapture(e.pointerId);
    this.update();
  };

  ContourLab.prototype.onHandleKey = function (e, end) {
    var step = e.shiftKey ? 0.05 : 0.01;
    var dx = 0, dy = 0;
    if (e.key === 'ArrowLeft') dx = -step;
    else if (e.key === 'ArrowRight') dx = step;
    else if (e.key === 'ArrowUp') dy = -step;
    else if (e.key === 'ArrowDown') dy = step;
    else return;
    e.preventDefault();
    this.section[end * 2] = clamp01(this.section[end * 2] + dx);
    this.section[end * 2 + 1] = clamp01(this.section[end * 2 + 1] + dy);
    this.update();
  };

  ContourLab.prototype.sectionLength = function () {
    var s = this.section;
    return Math.hypot(s[2] - s[0], s[3] - s[1]) * this.terrain.size;
  };

  ContourLab.prototype.showReadout = function () {
    var t = ns.i18n.t;
    var text = t('readout.length', Math.round(this.sectionLength()));
    if (this.hover) text += ' · ' + t('readout.here', Math.round(this.map.heightAt(this.hover[0], this.hover[1])));
    else text += ' · ' + t('readout.hint');
    this.readout.textContent = text;
  };

  ContourLab.prototype.update = function () {
    var s = this.section;
    this.sectionLine.setAttribute('x1', s[0] * VIEW);
    this.sectionLine.setAttribute('y1', s[1] * VIEW);
    this.sectionLine.setAttribute('x2', s[2] * VIEW);
    this.sectionLine.setAttribute('y2', s[3] * VIEW);
    for (var k = 0; k < 2; k++) {
      var hx = s[k * 2] * VIEW, hy = s[k * 2 + 1] * VIEW;
      this.handles[k].setAttribute('transform', 'translate(' + hx.toFixed(1) + ' ' + hy.toFixed(1) + ')');
      this.handles[k].setAttribute('aria-valuetext', Math.round(s[k * 2] * 100) + '%, ' + Math.round(s[k * 2 + 1] * 100) + '%');
    }
    this.drawProfile();
    if (!this.blockCanvas.hidden) this.scheduleBlock();
    this.showReadout();
  };

  // The block view costs more than the profile; while a drag sends many moves per frame
  // it is redrawn once per frame with the latest line.
  ContourLab.prototype.scheduleBlock = function () {
    var self = this;
    if (this.blockPending) return;
    this.blockPending = true;
    requestAnimationFrame(function () {
      self.blockPending = false;
      self.block.setSection(self.section);
    });
  };

  ContourLab.prototype.sampleProfile = function () {
    var s = this.section, pts = [];
    for (var i = 0; i <= SAMPLES; i++) {
      var f = i / SAMPLES;
      var x = s[0] + (s[2] - s[0]) * f, y = s[1] + (s[3] - s[1]) * f;
      pts.push({ f: f, x: x, y: y, h: this.map.heightAt(x, y) });
    }
    return pts;
  };

  ContourLab.prototype.drawProfile = function () {
    var t = ns.i18n.t;
    var svg = this.profileSvg;
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    var interval = this.map.interval;
    var lo = Math.max(0, Math.floor(this.grid.min / 100) * 100 - 100);
    var hi = Math.ceil(this.grid.max / 100) * 100;
    var length = Math.max(1, this.sectionLength());
    var pw = P.w - P.left - P.right, ph = P.h - P.top - P.bottom;
    var sx = function (d) { return P.left + d / length * pw; };
    var sy = function (h) { return P.top + (hi - h) / (hi - lo) * ph; };
    this.profileScale = { length: length, sx: sx, sy: sy, pw: pw };

    el('rect', { x: P.left, y: P.top, width: pw, height: ph, 'class': 'profile-plot' }, svg);

    // One grid line per contour level: each crossing on the map is one of these heights.
    var axis = el('g', { 'class': 'profile-axis' }, svg);
    var every = (hi - lo) / interval > 12 ? 2 : 1;
    var first = Math.ceil(lo / interval) * interval;
    for (var h = first, n = 0; h <= hi; h += interval, n++) {
      el('line', { x1: P.left, x2: P.left + pw, y1: sy(h), y2: sy(h), 'class': 'profile-level' }, axis);
      if (n % every === 0) el('text', { x: P.left - 12, y: sy(h) + 9, 'class': 'profile-ylabel' }, axis).textContent = h;
    }
    var step = niceStep(length, 5);
    for (var d = 0; d <= length + 0.5; d += step) {
      el('line', { x1: sx(d), x2: sx(d), y1: P.top + ph, y2: P.top + ph + 10, 'class': 'profile-tick' }, axis);
      el('text', { x: sx(d), y: P.top + ph + 38, 'class': 'profile-xlabel' }, axis).textContent = Math.round(d);
    }
    el('text', { x: P.left + pw / 2, y: P.h - 12, 'class': 'profile-axis-title middle' }, axis).textContent = t('profile.distance');
    el('text', { x: 16, y: P.top - 22, 'class': 'profile-axis-title start' }, axis).textContent = t('profile.height');

    var samples = this.sampleProfile();
    var line = '', area = 'M' + sx(0) + ' ' + sy(lo);
    samples.forEach(function (p, i) {
      var seg = sx(p.f * length).toFixed(1) + ' ' + sy(p.h).toFixed(1);
      line += (i ? 'L' : 'M') + seg;
      area += 'L' + seg;
    });
    area += 'L' + sx(length) + ' ' + sy(lo) + 'Z';
    el('path', { d: area, 'class': 'profile-ground' }, svg);
    el('path', { d: line, 'class': 'profile-line' }, svg);

    // Where the section crosses contour lines: dots on the profile and on the map.
    var mapDots = this.crossings;
    while (mapDots.firstChild) mapDots.removeChild(mapDots.firstChild);
    var dots = el('g', { 'class': 'profile-crossings' }, svg);
    for (var i = 1; i < samples.length; i++) {
      var a = samples[i - 1], b = samples[i];
      for (var level = Math.ceil(Math.min(a.h, b.h) / interval) * interval; level <= Math.max(a.h, b.h); level += interval) {
        if (level === a.h || a.h === b.h) continue;
        var u = (level - a.h) / (b.h - a.h);
        var f = a.f + (b.f - a.f) * u;
        el('circle', { cx: sx(f * length), cy: sy(level), r: 6 }, dots);
        el('circle', { cx: (a.x + (b.x - a.x) * u) * VIEW, cy: (a.y + (b.y - a.y) * u) * VIEW, r: 8 }, mapDots);
      }
    }

    el('text', { x: sx(0), y: P.h - 10, 'class': 'profile-end' }, svg).textContent = 'A';
    el('text', { x: sx(length), y: P.h - 10, 'class': 'profile-end' }, svg).textContent = 'B';
    var exaggeration = (ph / (hi - lo)) / (pw / length);
    el('text', { x: P.left + pw, y: P.top - 14, 'class': 'profile-note' }, svg).textContent =
      t('profile.exaggeration', exaggeration >= 10 ? Math.round(exaggeration) : exaggeration.toFixed(1));

    this.profileMarker = el('g', { 'class': 'profile-marker', visibility: 'hidden' }, svg);
    el('line', { y1: P.top, y2: P.top + ph }, this.profileMarker);
    el('circle', { r: 9 }, this.profileMarker);
    el('text', { y: P.top + 34 }, this.profileMarker);
  };

  ContourLab.prototype.onProfileMove = function (e) {
    var r = this.profileSvg.getBoundingClientRect();
    var x = (e.clientX - r.left) / r.width * P.w;
    var f = (x - P.left) / this.profileScale.pw;
    this.profileCursor(f < 0 || f > 1 ? null : f);
  };

  // A cursor on the profile shows the same spot on the map, tying the two drawings together.
  ContourLab.prototype.profileCursor = function (f) {
    if (f === null) {
      this.profileMarker.setAttribute('visibility', 'hidden');
      this.cursorDot.setAttribute('visibility', 'hidden');
      return;
    }
    var s = this.section, sc = this.profileScale;
    var x = s[0] + (s[2] - s[0]) * f, y = s[1] + (s[3] - s[1]) * f;
    var h = this.map.heightAt(x, y);
    var px = sc.sx(f * sc.length), py = sc.sy(h);
    var m = this.profileMarker;
    m.setAttribute('visibility', 'visible');
    m.children[0].setAttribute('x1', px); m.children[0].setAttribute('x2', px);
    m.children[1].setAttribute('cx', px); m.children[1].setAttribute('cy', py);
    var label = m.children[2];
    label.setAttribute('x', f > 0.6 ? px - 14 : px + 14);
    label.setAttribute('text-anchor', f > 0.6 ? 'end' : 'start');
    label.textContent = ns.i18n.t('profile.at', Math.round(f * sc.length), Math.round(h));
    this.cursorDot.setAttribute('visibility', 'visible');
    this.cursorDot.setAttribute('cx', x * VIEW);
    this.cursorDot.setAttribute('cy', y * VIEW);
  };

  ns.ContourLab = ContourLab;
})(window.Contour = window.Contour || {});
