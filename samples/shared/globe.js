/* The Earth drawn pixel by pixel: coarse continents, sunlight with a soft
   terminator, and a night side that stays faintly visible. The continents are
   hand-simplified outlines in longitude/latitude, enough for a classroom globe. */
(function (global) {
  'use strict';

  var LAND = [
    // North America
    [[-168, 66], [-162, 70], [-150, 71], [-140, 70], [-128, 70], [-115, 68], [-100, 69], [-95, 72], [-85, 70], [-80, 64], [-90, 58], [-94, 59], [-85, 55], [-79, 52], [-77, 60], [-70, 60], [-64, 58], [-60, 55], [-56, 52], [-60, 47], [-66, 45], [-70, 42], [-74, 40], [-76, 36], [-81, 31], [-80, 26], [-82, 27], [-84, 30], [-90, 29], [-95, 29], [-97, 26], [-97, 22], [-95, 19], [-90, 21], [-87, 21], [-88, 16], [-84, 15], [-83, 10], [-80, 8], [-78, 9], [-82, 8], [-86, 12], [-92, 14], [-96, 16], [-105, 20], [-106, 23], [-110, 24], [-112, 29], [-114, 31], [-112, 26], [-110, 23], [-114, 28], [-117, 33], [-121, 35], [-124, 40], [-124, 46], [-124, 49], [-128, 51], [-133, 55], [-138, 59], [-146, 61], [-152, 59], [-158, 57], [-164, 55], [-160, 59], [-165, 62], [-166, 64]],
    // Greenland
    [[-73, 78], [-60, 82], [-35, 83], [-20, 82], [-18, 76], [-22, 70], [-32, 68], [-40, 65], [-44, 60], [-50, 62], [-53, 66], [-55, 70], [-60, 75], [-68, 77]],
    // South America
    [[-80, 9], [-75, 11], [-70, 12], [-62, 11], [-55, 6], [-50, 2], [-48, -1], [-40, -3], [-35, -6], [-35, -9], [-39, -14], [-40, -20], [-44, -23], [-48, -26], [-49, -29], [-53, -34], [-58, -36], [-57, -39], [-62, -40], [-65, -42], [-65, -46], [-68, -50], [-69, -53], [-72, -54], [-75, -50], [-74, -44], [-73, -38], [-71, -30], [-71, -22], [-70, -18], [-76, -14], [-78, -9], [-81, -5], [-80, -1], [-78, 2], [-77, 7]],
    // Europe and Asia
    [[-10, 36], [-9, 43], [-2, 44], [-5, 48], [-1, 49], [4, 52], [8, 54], [8, 57], [10, 58], [5, 59], [5, 62], [12, 66], [17, 69], [25, 71], [30, 70], [40, 68], [44, 66], [54, 68], [60, 69], [70, 73], [80, 73], [90, 75], [100, 78], [110, 77], [120, 73], [130, 71], [140, 72], [150, 71], [160, 70], [170, 70], [180, 69], [180, 65], [172, 63], [163, 60], [162, 57], [157, 51], [156, 57], [160, 61], [150, 59], [142, 59], [136, 54], [141, 52], [140, 48], [135, 43], [130, 42], [129, 35], [126, 35], [126, 38], [125, 40], [121, 39], [118, 39], [121, 37], [120, 35], [121, 31], [122, 28], [119, 25], [116, 23], [111, 21], [108, 22], [106, 19], [108, 15], [109, 11], [105, 9], [103, 10], [100, 13], [99, 8], [101, 3], [104, 1], [101, 2], [98, 8], [98, 14], [97, 17], [94, 19], [92, 22], [90, 22], [87, 21], [86, 19], [80, 15], [80, 10], [77, 8], [73, 16], [72, 21], [69, 22], [67, 25], [62, 25], [57, 26], [56, 27], [51, 27], [48, 30], [50, 27], [54, 24], [56, 26], [59, 22], [55, 17], [52, 16], [45, 13], [43, 13], [40, 16], [39, 20], [35, 28], [34, 31], [35, 36], [32, 37], [27, 37], [26, 40], [28, 41], [26, 41], [23, 40], [22, 37], [21, 40], [19, 42], [14, 45], [12, 44], [15, 41], [18, 40], [16, 38], [12, 42], [8, 44], [3, 43], [0, 40], [-1, 37], [-6, 36]],
    // Africa
    [[-17, 21], [-16, 28], [-10, 30], [-9, 33], [-6, 36], [0, 36], [10, 37], [11, 34], [20, 32], [30, 31], [33, 31], [35, 28], [37, 22], [39, 17], [43, 12], [51, 12], [48, 8], [42, 0], [40, -5], [40, -11], [36, -18], [35, -24], [33, -27], [28, -33], [20, -35], [18, -32], [15, -27], [12, -18], [13, -12], [12, -5], [9, -1], [9, 4], [4, 6], [-5, 5], [-8, 4], [-12, 7], [-15, 11], [-17, 14]],
    [[44, -25], [47, -25], [50, -16], [49, -12], [44, -17]],
    // Australia and neighbours
    [[114, -22], [114, -27], [115, -34], [118, -35], [124, -33], [129, -32], [135, -35], [138, -35], [140, -38], [146, -39], [150, -37], [153, -32], [153, -25], [149, -21], [146, -19], [145, -15], [143, -11], [141, -13], [141, -17], [137, -16], [136, -12], [131, -11], [129, -15], [125, -14], [122, -18], [119, -20]],
    [[95, 5], [98, 4], [104, -2], [106, -6], [102, -4], [97, 1]],
    [[109, 1], [110, -3], [116, -4], [118, 1], [117, 7], [113, 4]],
    [[131, -1], [138, -2], [146, -5], [150, -10], [143, -9], [138, -8], [132, -4]],
    [[172, -34], [178, -38], [175, -41], [174, -42], [171, -46], [167, -46], [172, -41]],
    // Japan, Britain, Iceland
    [[130, 31], [132, 34], [135, 34], [140, 35], [141, 38], [142, 41], [141, 45], [145, 44], [143, 42], [140, 42], [140, 39], [138, 37], [136, 36], [133, 35], [131, 34]],
    [[-5, 50], [1, 51], [2, 53], [-2, 56], [-3, 58], [-5, 58], [-6, 56], [-5, 54], [-3, 54], [-5, 52]],
    [[-24, 64], [-22, 66], [-15, 66], [-14, 64], [-19, 63]],
    // Antarctica
    [[-180, -90], [-180, -72], [-120, -73], [-60, -64], [-40, -78], [0, -70], [60, -67], [120, -66], [180, -70], [180, -90]]
  ];

  var MASK_W = 720, MASK_H = 360;
  var mask = null;

  // Rasterises the outlines once into a longitude/latitude grid of land colours.
  function buildMask() {
    var c = document.createElement('canvas');
    c.width = MASK_W; c.height = MASK_H;
    var g = c.getContext('2d');
    g.fillStyle = '#000';
    g.fillRect(0, 0, MASK_W, MASK_H);
    g.fillStyle = '#fff';
    LAND.forEach(function (poly) {
      g.beginPath();
      poly.forEach(function (p, i) {
        var x = (p[0] + 180) / 360 * MASK_W, y = (90 - p[1]) / 180 * MASK_H;
        if (i) g.lineTo(x, y); else g.moveTo(x, y);
      });
      g.closePath();
      g.fill();
    });
    var data = g.getImageData(0, 0, MASK_W, MASK_H).data;
    mask = new Uint8Array(MASK_W * MASK_H);
    for (var i = 0; i < mask.length; i++) mask[i] = data[i * 4] > 127 ? 1 : 0;
  }

  function surfaceColour(lat, lon, out) {
    var x = Math.floor((lon / (2 * Math.PI) + 0.5) * MASK_W);
    x = ((x % MASK_W) + MASK_W) % MASK_W;
    var y = Math.min(MASK_H - 1, Math.max(0, Math.floor((0.5 - lat / Math.PI) * MASK_H)));
    var alat = Math.abs(lat) * 57.29578;
    if (mask[y * MASK_W + x]) {
      if (alat > 62) { out[0] = 226; out[1] = 234; out[2] = 240; }          // ice
      else if (alat > 15 && alat < 32) { out[0] = 196; out[1] = 170; out[2] = 110; } // dry belts
      else { out[0] = 88; out[1] = 150; out[2] = 72; }
    } else if (alat > 72) { out[0] = 205; out[1] = 222; out[2] = 236; }   // sea ice
    else { out[0] = 30; out[1] = 92; out[2] = 170; }
  }

  var scratch = null;
  function surface(size) {
    if (!scratch || scratch.width !== size) {
      scratch = document.createElement('canvas');
      scratch.width = scratch.height = size;
    }
    return scratch;
  }

  /* Draws a globe.
     frame: {axis, e1, e2} unit vectors in world space (e2 = axis x e1) and spin (radians).
     sun: unit vector from the Earth towards the Sun, in world space.
     options: {continents, terminator, night (brightness of the unlit side, 0..1)} */
  function drawGlobe(ctx, cam, centre, radius, frame, spin, sun, options, dpr) {
    if (!mask) buildMask();
    options = options || {};
    dpr = dpr || 1;
    var c = cam.project(centre);
    var r = radius * c.k * dpr;
    if (r < 1) return c;
    var size = Math.ceil(r * 2) + 2;
    var canvas = surface(size);
    var g = canvas.getContext('2d');
    var img = g.createImageData(size, size);
    var d = img.data;
    var half = size / 2;
    var col = [0, 0, 0];
    var cosS = Math.cos(spin), sinS = Math.sin(spin);
    var A = frame.axis, E1 = frame.e1, E2 = frame.e2;
    var continents = options.continents !== false, terminator = options.terminator !== false;
    var night = options.night === undefined ? 0.13 : options.night;
    for (var py = 0; py < size; py++) {
      var ny = -(py + 0.5 - half) / r;
      for (var px = 0; px < size; px++) {
        var nx = (px + 0.5 - half) / r;
        var rr = nx * nx + ny * ny;
        if (rr >= 1) continue;
        var nz = Math.sqrt(1 - rr);
        var n = cam.fromView([nx, ny, nz]);
        var lit = n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2];
        if (continents) {
          var sinLat = n[0] * A[0] + n[1] * A[1] + n[2] * A[2];
          var u = n[0] * E1[0] + n[1] * E1[1] + n[2] * E1[2];
          var w = n[0] * E2[0] + n[1] * E2[1] + n[2] * E2[2];
          // Longitude in the Earth's own frame: undo the spin.
          var lon = Math.atan2(w * cosS - u * sinS, u * cosS + w * sinS);
          surfaceColour(Math.asin(Math.max(-1, Math.min(1, sinLat))), lon, col);
        } else { col[0] = 40; col[1] = 110; col[2] = 190; }
        var day = Math.max(0, Math.min(1, (lit + 0.03) / 0.06));
        var light = night + day * (0.45 + 0.55 * Math.max(0, lit));
        var rC = col[0] * light, gC = col[1] * light, bC = col[2] * light + 14 * (1 - day);
        if (terminator && Math.abs(lit) < 0.02) {
          rC = rC * 0.3 + 255 * 0.7; gC = gC * 0.3 + 190 * 0.7; bC = bC * 0.3 + 60 * 0.7;
        }
        var o = (py * size + px) * 4;
        d[o] = rC; d[o + 1] = gC; d[o + 2] = bC;
        // Soft rim: one pixel of coverage fall-off instead of a jagged edge.
        d[o + 3] = Math.min(1, (1 - Math.sqrt(rr)) * r) * 255;
      }
    }
    g.putImageData(img, 0, 0);
    ctx.drawImage(canvas, 0, 0, size, size, c.x - half / dpr, c.y - half / dpr, size / dpr, size / dpr);
    // A faint limb keeps the night half from melting into the black of space.
    ctx.save();
    ctx.strokeStyle = 'rgba(150, 185, 255, 0.45)';
    ctx.lineWidth = 1.5;
    ctx.beginPath(); ctx.arc(c.x, c.y, r / dpr, 0, Math.PI * 2); ctx.stroke();
    ctx.restore();
    return c;
  }

  // The Earth's own axes for an axis direction: e1 in the plane of the axis and the vertical.
  function earthFrame(axis) {
    var V = global.Orvy.V;
    var up = [0, 1, 0];
    var e1 = V.norm(V.sub(up, V.mul(axis, V.dot(up, axis))));
    // With the axis exactly vertical any horizontal direction will do.
    if (!isFinite(e1[0]) || Math.abs(V.dot(up, axis)) > 0.9999) e1 = [1, 0, 0];
    e1 = V.norm(V.cross(axis, V.cross(e1, axis)));
    var e2 = V.cross(axis, e1);
    return { axis: axis, e1: e1, e2: e2 };
  }

  // World position of a point at latitude/longitude (radians) on a globe of the given centre and radius.
  function surfacePoint(frame, spin, centre, radius, lat, lon) {
    var a = lon + spin;
    var cl = Math.cos(lat);
    var f = frame;
    return [
      centre[0] + radius * (cl * (Math.cos(a) * f.e1[0] + Math.sin(a) * f.e2[0]) + Math.sin(lat) * f.axis[0]),
      centre[1] + radius * (cl * (Math.cos(a) * f.e1[1] + Math.sin(a) * f.e2[1]) + Math.sin(lat) * f.axis[1]),
      centre[2] + radius * (cl * (Math.cos(a) * f.e1[2] + Math.sin(a) * f.e2[2]) + Math.sin(lat) * f.axis[2])
    ];
  }

  // True when a world point lies behind the globe as the camera sees it.
  function hidden(cam, centre, radius, p) {
    var c = cam.project(centre), q = cam.project(p);
    var behind = cam.toView(p)[2] < cam.toView(centre)[2];
    return behind && Math.hypot(q.x - c.x, q.y - c.y) < radius * c.k;
  }

  global.Globe = { draw: drawGlobe, earthFrame: earthFrame, surfacePoint: surfacePoint, hidden: hidden };
})(window);
