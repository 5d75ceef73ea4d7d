/* Contour lines by marching squares over a sampled height grid, joined into
   polylines so that each line can be drawn as one path and labelled once. */
(function (ns) {
  'use strict';

  // Samples the terrain on an n x n grid covering the unit square.
  function sampleGrid(terrain, n) {
    var values = new Float64Array(n * n);
    var min = Infinity, max = -Infinity;
    for (var j = 0; j < n; j++) {
      for (var i = 0; i < n; i++) {
        var h = terrain.height(i / (n - 1), j / (n - 1));
        values[j * n + i] = h;
        if (h < min) min = h;
        if (h > max) max = h;
      }
    }
    return { n: n, values: values, min: min, max: max };
  }

  // The contour levels (multiples of the interval) that cut through the grid.
  function levelsFor(grid, interval) {
    var levels = [];
    var first = Math.ceil(grid.min / interval) * interval;
    if (first === grid.min) first += interval;
    for (var v = first; v < grid.max; v += interval) levels.push(v);
    return levels;
  }

  // Segment table for the 16 corner cases. Edges: 0 top, 1 right, 2 bottom, 3 left.
  // Cases 5 and 10 are ambiguous and are settled by the cell's centre value below.
  var CASES = [
    [], [[3, 2]], [[2, 1]], [[3, 1]],
    [[1, 0]], null, [[2, 0]], [[3, 0]],
    [[0, 3]], [[0, 2]], null, [[0, 1]],
    [[1, 3]], [[1, 2]], [[2, 3]], []
  ];

  function traceLevel(grid, level) {
    var n = grid.n, v = grid.values;
    var points = {};   // edge id -> [x, y] in unit coordinates
    var links = {};    // edge id -> list of neighbouring edge ids
    var step = 1 / (n - 1);

    // Each crossing sits on one grid edge; its id is shared by the two cells beside it,
    // which is what lets the segments be joined afterwards.
    function edgeId(i, j, e) {
      if (e === 0) return (j * n + i) * 2;           // horizontal edge above cell (i, j)
      if (e === 2) return ((j + 1) * n + i) * 2;     // horizontal edge below
      if (e === 3) return (j * n + i) * 2 + 1;       // vertical edge left
      return (j * n + i + 1) * 2 + 1;                // vertical edge right
    }
    function crossing(i, j, e, a, b, c, d) {
      var id = edgeId(i, j, e);
      if (!points[id]) {
        var t, x, y;
        if (e === 0) { t = (level - a) / (b - a); x = (i + t) * step; y = j * step; }
        else if (e === 1) { t = (level - b) / (c - b); x = (i + 1) * step; y = (j + t) * step; }
        else if (e === 2) { t = (level - d) / (c - d); x = (i + t) * step; y = (j + 1) * step; }
        else { t = (level - a) / (d - a); x = i * step; y = (j + t) * step; }
        points[id] = [x, y];
      }
      return id;
    }
    function link(p, q) {
      (links[p] = links[p] || []).push(q);
      (links[q] = links[q] || []).push(p);
    }

    for (var j = 0; j < n - 1; j++) {
      for (var i = 0; i < n - 1; i++) {
        var a = v[j * n + i], b = v[j * n + i + 1];
        var c = v[(j + 1) * n + i + 1], d = v[(j + 1) * n + i];
        var idx = (a >= level ? 8 : 0) | (b >= level ? 4 : 0) | (c >= level ? 2 : 0) | (d >= level ? 1 : 0);
        var segs = CASES[idx];
        if (segs === null) {
          var centreHigh = (a + b + c + d) / 4 >= level;
          if (idx === 5) segs = centreHigh ? [[0, 3], [2, 1]] : [[0, 1], [2, 3]];
          else segs = centreHigh ? [[1, 0], [3, 2]] : [[0, 3], [1, 2]];
        }
        for (var s = 0; s < segs.length; s++) {
          link(crossing(i, j, segs[s][0], a, b, c, d), crossing(i, j, segs[s][1], a, b, c, d));
        }
      }
    }
    return chain(points, links);
  }

  // Joins linked crossings into polylines: open ones start at a map border,
  // closed ones are walked once round.
  function chain(points, links) {
    var used = {};
    var lines = [];
    function walk(start) {
      var line = [points[start]];
      used[start] = true;
      var cur = start;
      for (;;) {
        var next = null;
        var nb = links[cur];
        for (var k = 0; k < nb.length; k++) if (!used[nb[k]]) { next = nb[k]; break; }
        if (next === null) break;
        used[next] = true;
        line.push(points[next]);
        cur = next;
      }
      var closed = links[start].length === 2 && links[cur].indexOf(start) >= 0 && line.length > 2;
      if (closed) line.push(points[start]);
      return { points: line, closed: closed };
    }
    var ids = Object.keys(links).map(Number);
    ids.forEach(function (id) { if (!used[id] && links[id].length === 1) lines.push(walk(id)); });
    ids.forEach(function (id) { if (!used[id]) lines.push(walk(id)); });
    return lines;
  }

  function traceAll(grid, interval) {
    return levelsFor(grid, interval).map(function (level) {
      return { level: level, lines: traceLevel(grid, level) };
    });
  }

  // Bilinear look-up in the grid: cheap enough for live profiles and pointer read-outs.
  function heightAt(grid, x, y) {
    var n = grid.n;
    var fx = Math.max(0, Math.min(n - 1.000001, x * (n - 1)));
    var fy = Math.max(0, Math.min(n - 1.000001, y * (n - 1)));
    var i = Math.floor(fx), j = Math.floor(fy), tx = fx - i, ty = fy - j;
    var v = grid.values;
    var top = v[j * n + i] * (1 - tx) + v[j * n + i + 1] * tx;
    var bottom = v[(j + 1) * n + i] * (1 - tx) + v[(j + 1) * n + i + 1] * tx;
    return top * (1 - ty) + bottom * ty;
  }

  function polylineLength(pts, scale) {
    var len = 0;
    for (var k = 1; k < pts.length; k++) {
      len += Math.hypot((pts[k][0] - pts[k - 1][0]) * scale, (pts[k][1] - pts[k - 1][1]) * scale);
    }
    return len;
  }

  // Point and direction at a fraction of a polyline's length (in the given scale).
  function pointAlong(pts, scale, fraction) {
    var total = polylineLength(pts, scale);
    var target = total * fraction, run = 0;
    for (var k = 1; k < pts.length; k++) {
      var dx = (pts[k][0] - pts[k - 1][0]) * scale, dy = (pts[k][1] - pts[k - 1][1]) * scale;
      var seg = Math.hypot(dx, dy);
      if (run + seg >= target && seg > 0) {
        var t = (target - run) / seg;
        return {
          x: pts[k - 1][0] * scale + dx * t,
          y: pts[k - 1][1] * scale + dy * t,
          angle: Math.atan2(dy, dx) * 180 / Math.PI
        };
      }
      run += seg;
    }
    var last = pts[pts.length - 1];
    return { x: last[0] * scale, y: last[1] * scale, angle: 0 };
  }

  // One label per long enough line, moved along the line until it clears the labels
  // already placed, so nested rings do not stack their numbers on top of each other.
  function placeLabels(traced, scale, minLength, clearance, obstacles) {
    // Obstacles (summit numbers and the like) take part in the clash test but are not returned.
    var placed = (obstacles || []).map(function (o) { return { x: o.x * scale, y: o.y * scale, obstacle: true }; });
    var tries = [0.5, 0.3, 0.7, 0.15, 0.85, 0.4, 0.6, 0.05, 0.95];
    traced.forEach(function (entry, levelIndex) {
      entry.lines.forEach(function (line) {
        if (polylineLength(line.points, scale) < minLength) return;
        for (var t = 0; t < tries.length; t++) {
          var f = (tries[t] + levelIndex * 0.113) % 1;
          var p = pointAlong(line.points, scale, f);
          if (p.x < clearance || p.y < clearance || p.x > scale - clearance || p.y > scale - clearance) continue;
          var clash = placed.some(function (q) { return Math.hypot(q.x - p.x, q.y - p.y) < clearance * 1.6; });
          if (clash) continue;
          var angle = p.angle;
          if (angle > 90) angle -= 180;
          if (angle < -90) angle += 180;
          placed.push({ x: p.x, y: p.y, angle: angle, level: entry.level });
          return;
        }
      });
    });
    return placed.filter(function (p) { return !p.obstacle; });
  }

  ns.sampleGrid = sampleGrid;
  ns.traceAll = traceAll;
  ns.heightAt = heightAt;
  ns.placeLabels = placeLabels;
})(window.Contour = window.Contour || {});
