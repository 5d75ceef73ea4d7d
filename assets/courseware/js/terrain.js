/* Height functions for the lesson's terrains.
   Every terrain lives on a unit square (x to the east, y to the south, both 0..1)
   that stands for `size` metres on the ground; heights are in metres.
   Sums of smooth bumps keep the shapes textbook-clean, so each landform shows
   exactly the pattern the lesson talks about and nothing else. */
(function (ns) {
  'use strict';

  function sq(v) { return v * v; }

  // Round bump; sx/sy are the spreads along x and y.
  function bump(x, y, cx, cy, sx, sy) {
    return Math.exp(-(sq(x - cx) / (2 * sq(sx)) + sq(y - cy) / (2 * sq(sy))));
  }

  // A bump whose west and east flanks have different spreads: one gentle slope, one steep.
  function lopsidedBump(x, y, cx, cy, sWest, sEast, sy) {
    var sx = x < cx ? sWest : sEast;
    return bump(x, y, cx, cy, sx, sy);
  }

  // Bump stretched along a direction (angle in radians, measured from +x towards +y).
  function orientedBump(x, y, cx, cy, sAlong, sAcross, angle) {
    var dx = x - cx, dy = y - cy;
    var c = Math.cos(angle), s = Math.sin(angle);
    var u = dx * c + dy * s, v = -dx * s + dy * c;
    return Math.exp(-(sq(u) / (2 * sq(sAlong)) + sq(v) / (2 * sq(sAcross))));
  }

  // max(v, 0) with a rounded corner of the given width, so lowland meets slope smoothly.
  function softPlus(v, width) {
    return v > 20 * width ? v : width * Math.log(1 + Math.exp(v / width));
  }

  function smoothStep(v) {
    var t = Math.max(0, Math.min(1, v));
    return t * t * (3 - 2 * t);
  }

  // Where the valley's stream runs: it meanders gently while it flows south.
  function valleyAxis(y) { return 0.5 + 0.07 * Math.sin(y * 5.2); }

  // The cliff face runs roughly north-south east of the summit.
  function cliffFaceX(y) { return 0.6 + 0.035 * Math.sin(y * 7); }

  var terrains = {
    // A hill with a gentle western and a steep eastern slope: the basics.
    basics: {
      size: 2000,
      interval: 50,
      height: function (x, y) {
        return 100 + 560 * lopsidedBump(x, y, 0.56, 0.5, 0.25, 0.1, 0.2);
      },
      section: [0.06, 0.5, 0.94, 0.5],
      marks: [{ kind: 'summit', x: 0.56, y: 0.5 }],
      slopeTags: [
        { x: 0.3, y: 0.22, key: 'tag.gentle' },
        { x: 0.77, y: 0.22, key: 'tag.steep' }
      ]
    },
    peak: {
      size: 2000,
      interval: 50,
      height: function (x, y) {
        return 120 + 500 * bump(x, y, 0.5, 0.48, 0.17, 0.2) +
          90 * bump(x, y, 0.7, 0.75, 0.1, 0.1);
      },
      section: [0.08, 0.48, 0.92, 0.48],
      marks: [{ kind: 'summit', x: 0.5, y: 0.48 }]
    },
    // A summit in the north-west whose ridge runs down towards the south-east.
    // The crest falls steadily while the flanks fall away faster, so every contour
    // turns in a U whose tip points downhill along the crest.
    ridge: {
      size: 2000,
      interval: 50,
      height: function (x, y) {
        var dx = x - 0.22, dy = y - 0.22;
        var u = (dx + dy) / Math.SQRT2, v = (dy - dx) / Math.SQRT2;
        var crest = 700 - (u > 0 ? 620 * u : -2600 * u);
        var raw = crest - 9000 * v * v - 100;
        return 100 + softPlus(raw, 25);
      },
      section: [0.3, 0.8, 0.8, 0.3],
      marks: [{ kind: 'summit', x: 0.22, y: 0.22 }],
      crest: [[0.22, 0.22], [0.88, 0.88]]
    },
    // Ground rising to the north, cut by a stream valley that drains south.
    valley: {
      size: 2000,
      interval: 50,
      height: function (x, y) {
        var across = sq(x - valleyAxis(y)) / (2 * sq(0.12));
        return 90 + 420 * Math.pow(1 - y, 1.15) + 230 * (1 - Math.exp(-across));
      },
      section: [0.08, 0.55, 0.92, 0.55],
      marks: [],
      stream: (function () {
        var pts = [];
        for (var i = 0; i <= 40; i++) {
          var y = 0.04 + 0.94 * i / 40;
          pts.push([valleyAxis(y), y]);
        }
        return pts;
      })()
    },
    // Two summits joined by a low neck.
    saddle: {
      size: 2000,
      interval: 50,
      height: function (x, y) {
        return 100 + 520 * bump(x, y, 0.27, 0.5, 0.14, 0.17) +
          470 * bump(x, y, 0.74, 0.5, 0.13, 0.16);
      },
      section: [0.06, 0.5, 0.94, 0.5],
      marks: [
        { kind: 'summit', x: 0.27, y: 0.5 },
        { kind: 'summit', x: 0.742, y: 0.5 },
        { kind: 'saddle', x: 0.505, y: 0.5 }
      ]
    },
    // A hill whose eastern side has been cut off by a vertical rock face.
    cliff: {
      size: 2000,
      interval: 50,
      height: function (x, y) {
        var hill = bump(x, y, 0.42, 0.5, 0.2, 0.22);
        // Just behind the face the ground stays high, just in front it has dropped away.
        // The face only runs along the middle of the hill's east side; towards its ends
        // it fades out and the contours swing round it as on a real hillside.
        var reach = smoothStep((y - 0.24) / 0.08) * smoothStep((0.76 - y) / 0.08);
        var cut = 1 - reach * (1 - smoothStep((cliffFaceX(y) - x) / 0.008 + 0.5));
        return 100 + 540 * hill * cut + 30 * hill;
      },
      section: [0.08, 0.5, 0.92, 0.5],
      blockYaw: 1.0,
      marks: [{ kind: 'summit', x: 0.42, y: 0.5 }],
      cliffFace: (function () {
        var pts = [];
        for (var i = 0; i <= 24; i++) {
          var y = 0.28 + 0.44 * i / 24;
          pts.push([cliffFaceX(y), y]);
        }
        return pts;
      })()
    }
  };

  // A terrain seen turned by a quarter turn (or more), so quiz maps do not repeat the lessons.
  function turned(name, quarterTurns) {
    var base = terrains[name];
    var q = ((quarterTurns % 4) + 4) % 4;
    function back(x, y) {
      var p = [x, y];
      for (var i = 0; i < q; i++) p = [p[1], 1 - p[0]];
      return p;
    }
    var copy = {};
    Object.keys(base).forEach(function (k) { copy[k] = base[k]; });
    copy.height = function (x, y) { var p = back(x, y); return base.height(p[0], p[1]); };
    copy.marks = [];
    copy.crest = copy.stream = copy.cliffFace = copy.slopeTags = null;
    return copy;
  }

  ns.terrains = terrains;
  ns.turnedTerrain = turned;
})(window.Contour = window.Contour || {});
