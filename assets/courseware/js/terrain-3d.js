/* A block view of the terrain: the same heights as the map, raised into a surface
   and coloured in the map's height bands, so students see that each contour line
   is the edge of a horizontal slice. The section line is drawn on the ground.
   Drag (or the arrow keys) turns the block. */
(function (ns) {
  'use strict';

  var MESH = 90;                 // quads per side: smooth enough, cheap enough to redraw while dragging
  var LIFT = 0.34;               // height of the highest point, in map widths

  function Terrain3D(canvas, map) {
    this.canvas = canvas;
    this.map = map;
    // Each terrain may say from where its landform is best seen (the cliff from the east).
    this.yaw = map.terrain.blockYaw !== undefined ? map.terrain.blockYaw : -0.6;
    this.pitch = 0.55;
    this.section = null;
    var self = this, drag = null;
    canvas.setAttribute('tabindex', '0');
    canvas.addEventListener('pointerdown', function (e) {
      drag = { x: e.clientX, y: e.clientY, yaw: self.yaw, pitch: self.pitch };
      canvas.setPointerCapture(e.pointerId);
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', function (e) {
      if (!drag) return;
      self.yaw = drag.yaw + (e.clientX - drag.x) * 0.01;
      self.pitch = Math.max(0.2, Math.min(1.35, drag.pitch + (e.clientY - drag.y) * 0.006));
      self.draw();
    });
    function end(e) {
      drag = null;
      if (canvas.hasPointerCapture(e.pointerId)) canvas.releasePointerCapture(e.pointerId);
    }
    canvas.addEventListener('pointerup', end);
    canvas.addEventListener('pointercancel', end);
    canvas.addEventListener('keydown', function (e) {
      if (e.key === 'ArrowLeft') self.yaw -= 0.1;
      else if (e.key === 'ArrowRight') self.yaw += 0.1;
      else if (e.key === 'ArrowUp') self.pitch = Math.min(1.35, self.pitch + 0.06);
      else if (e.key === 'ArrowDown') self.pitch = Math.max(0.2, self.pitch - 0.06);
      else return;
      e.preventDefault();
      self.draw();
    });
  }

  Terrain3D.prototype.setSection = function (section) {
    this.section = section.slice();
    this.draw();
  };

  Terrain3D.prototype.draw = function () {
    var canvas = this.canvas;
    var rect = canvas.getBoundingClientRect();
    if (rect.width < 10) return;     // hidden: drawn when shown
    var dpr = Math.min(window.devicePixelRatio || 1, 2);
    var w = Math.round(rect.width * dpr), h = Math.round(rect.height * dpr);
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    var ctx = canvas.getContext('2d');
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    var W = rect.width, H = rect.height;
    ctx.clearRect(0, 0, W, H);

    var grid = this.map.grid, interval = this.map.interval;
    var lo = Math.floor(grid.min / interval) * interval;
    var hi = Math.ceil(grid.max / interval) * interval;
    var cy = Math.cos(this.yaw), sy = Math.sin(this.yaw), cp = Math.cos(this.pitch), sp = Math.sin(this.pitch);
    var scale = Math.min(W / 1.45, H / (1.05 * sp + LIFT * cp + 0.08));
    var ox = W / 2, oy = H / 2 + LIFT * cp * scale * 0.45;
    // World: x east, z south, y up; turned about y, then tipped towards the viewer.
    function project(x, z, y) {
      var X = (x - 0.5) * cy - (z - 0.5) * sy;
      var Z = (x - 0.5) * sy + (z - 0.5) * cy;
      return { x: ox + X * scale, y: oy + (Z * sp - y * cp) * scale, depth: Z * cp + y * sp };
    }
    function lift(v) { return (v - lo) / Math.max(1, hi - lo) * LIFT; }

    var n = MESH, pts = new Array((n + 1) * (n + 1)), heights = new Float64Array((n + 1) * (n + 1));
    for (var j = 0; j <= n; j++) {
      for (var i = 0; i <= n; i++) {
        var hv = ns.heightAt(grid, i / n, j / n);
        heights[j * (n + 1) + i] = hv;
        pts[j * (n + 1) + i] = project(i / n, j / n, lift(hv));
      }
    }

    var items = [];
    var light = [-0.45, 0.8, -0.4];
    for (j = 0; j < n; j++) {
      for (i = 0; i < n; i++) {
        var k = j * (n + 1) + i;
        var h00 = heights[k], h10 = heights[k + 1], h01 = heights[k + n + 1], h11 = heights[k + n + 2];
        var mean = (h00 + h10 + h01 + h11) / 4;
        // Surface normal from the two diagonals' slopes, for simple Lambert shading.
        var dx = (lift(h10) + lift(h11) - lift(h00) - lift(h01)) / 2 * n;
        var dz = (lift(h01) + lift(h11) - lift(h00) - lift(h10)) / 2 * n;
        var len = Math.sqrt(dx * dx + 1 + dz * dz);
        var shade = 0.55 + 0.45 * Math.max(0, (-dx * light[0] + light[1] - dz * light[2]) / len);
        var depth = (pts[k].depth + pts[k + 1].depth + pts[k + n + 1].depth + pts[k + n + 2].depth) / 4;
        items.push({ depth: depth, quad: [pts[k], pts[k + 1], pts[k + n + 2], pts[k + n + 1]], band: Math.floor((mean - lo) / interval), shade: shade });
      }
    }
    // The section line sits in the same back-to-front order, just above the ground.
    var sec = this.section;
    if (sec) {
      var steps = 80, prev = null;
      for (var s = 0; s <= steps; s++) {
        var f = s / steps, x = sec[0] + (sec[2] - sec[0]) * f, z = sec[1] + (sec[3] - sec[1]) * f;
        var p = project(x, z, lift(ns.heightAt(grid, x, z)) + 0.006);
        if (prev) items.push({ depth: (p.depth + prev.depth) / 2 + 0.004, line: [prev, p] });
        prev = p;
      }
    }
    items.sort(function (a, b) { return a.depth - b.depth; });

    var bands = Math.max(1, (hi - lo) / interval);
    items.forEach(function (it) {
      if (it.line) {
        ctx.strokeStyle = '#d9480f';
        ctx.lineWidth = 4;
        ctx.lineCap = 'round';
        ctx.beginPath(); ctx.moveTo(it.line[0].x, it.line[0].y); ctx.lineTo(it.line[1].x, it.line[1].y); ctx.stroke();
        return;
      }
      var c = ns.rampColour((it.band + 0.5) / bands);
      // Alternate bands a touch lighter and darker so each slice reads as a terrace.
      var tone = it.shade * (it.band % 2 ? 0.96 : 1.03);
      var fill = 'rgb(' + Math.min(255, c[0] * tone | 0) + ',' + Math.min(255, c[1] * tone | 0) + ',' + Math.min(255, c[2] * tone | 0) + ')';
      ctx.fillStyle = fill;
      ctx.strokeStyle = fill;
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(it.quad[0].x, it.quad[0].y);
      for (var q = 1; q < 4; q++) ctx.lineTo(it.quad[q].x, it.quad[q].y);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
    });

    if (sec) {
      var ends = [['A', sec[0], sec[1]], ['B', sec[2], sec[3]]];
      ends.forEach(function (e) {
        var p = project(e[1], e[2], lift(ns.heightAt(grid, e[1], e[2])) + 0.05);
        ctx.fillStyle = '#d9480f';
        ctx.beginPath(); ctx.arc(p.x, p.y, 13, 0, Math.PI * 2); ctx.fill();
        ctx.fillStyle = '#fff';
        ctx.font = '700 16px sans-serif';
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.fillText(e[0], p.x, p.y + 1);
      });
    }
  };

  ns.Terrain3D = Terrain3D;
})(window.Contour = window.Contour || {});
