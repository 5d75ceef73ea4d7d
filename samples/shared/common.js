/* Shared frame of the teaching models: query parameters (lang, fps), the
   language switch, play/pause, speed, an orbiting view camera that follows
   mouse, touch and keyboard, and a frame loop capped at the requested rate.
   Each model carries its own copy so that it stays a self-contained download. */
(function (global) {
  'use strict';

  var params = new URLSearchParams(global.location.search);

  function readFps() {
    var v = parseFloat(params.get('fps'));
    // The host passes its render rate; anything unusable falls back to the screen's own pace.
    return isFinite(v) && v > 0 ? Math.max(1, Math.min(240, v)) : 60;
  }

  // The host hands each model a memory budget; under a small one the canvases stay at
  // one pixel per CSS pixel, since their backing stores grow with the square of the ratio.
  function readPixelRatioCap() {
    var mb = parseFloat(params.get('memoryMb'));
    return isFinite(mb) && mb > 0 && mb < 256 ? 1 : 1.5;
  }

  function readLang() {
    var v = (params.get('lang') || '').toLowerCase();
    return v.indexOf('en') === 0 ? 'en' : 'zh-CN';
  }

  function clamp(v, lo, hi) { return Math.max(lo, Math.min(hi, v)); }
  var DEG = Math.PI / 180;

  // --- small vector helpers -------------------------------------------------
  var V = {
    add: function (a, b) { return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]; },
    sub: function (a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; },
    mul: function (a, s) { return [a[0] * s, a[1] * s, a[2] * s]; },
    dot: function (a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; },
    cross: function (a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; },
    norm: function (a) { var l = Math.hypot(a[0], a[1], a[2]) || 1; return [a[0] / l, a[1] / l, a[2] / l]; },
    rotY: function (a, ang) {
      var c = Math.cos(ang), s = Math.sin(ang);
      return [a[0] * c + a[2] * s, a[1], -a[0] * s + a[2] * c];
    }
  };

  // --- camera: yaw about the vertical, then pitch; simple perspective ---------
  function Camera(yaw, pitch, distance) {
    this.yaw = yaw; this.pitch = pitch; this.distance = distance;
    this.cx = 0; this.cy = 0; this.scale = 1;
  }
  Camera.prototype.toView = function (p) {
    var cy = Math.cos(this.yaw), sy = Math.sin(this.yaw);
    var x = p[0] * cy - p[2] * sy, z = p[0] * sy + p[2] * cy, y = p[1];
    var cp = Math.cos(this.pitch), sp = Math.sin(this.pitch);
    return [x, y * cp - z * sp, y * sp + z * cp];
  };
  Camera.prototype.fromView = function (v) {
    var cp = Math.cos(this.pitch), sp = Math.sin(this.pitch);
    var y = v[1] * cp + v[2] * sp, z = -v[1] * sp + v[2] * cp;
    var cy = Math.cos(this.yaw), sy = Math.sin(this.yaw);
    return [v[0] * cy + z * sy, y, -v[0] * sy + z * cy];
  };
  // Screen position, depth (towards the viewer is positive) and local scale of a world point.
  Camera.prototype.project = function (p) {
    var v = this.toView(p);
    var k = this.scale * this.distance / Math.max(0.05, this.distance - v[2]);
    return { x: this.cx + v[0] * k, y: this.cy - v[1] * k, z: v[2], k: k };
  };

  // --- the application frame ------------------------------------------------
  function ModelApp(config) {
    var self = this;
    this.config = config;
    this.lang = readLang();
    this.fps = readFps();
    this.pixelRatioCap = readPixelRatioCap();
    this.playing = true;
    this.speedIndex = config.speedIndex;
    this.viewIndex = 0;
    var v0 = config.views[0];
    this.camera = new Camera(v0.yaw * DEG, v0.pitch * DEG, config.cameraDistance || 8);
    this.canvas = document.getElementById('scene');
    this.ctx = this.canvas.getContext('2d');
    this.dirty = true;

    this.bindControls();
    this.bindView();
    this.bindKeys();
    global.addEventListener('resize', function () { self.resize(); });
    this.resize();
    this.applyLang();
    requestAnimationFrame(function (t) { self.frame(t); });
  }

  ModelApp.prototype.t = function (key) {
    var table = this.config.texts[this.lang];
    var text = table[key];
    if (text === undefined) text = this.config.texts['zh-CN'][key];
    if (text === undefined) text = key;
    for (var i = 1; i < arguments.length; i++) text = text.split('{' + (i - 1) + '}').join(String(arguments[i]));
    return text;
  };

  ModelApp.prototype.invalidate = function () { this.dirty = true; };

  ModelApp.prototype.applyLang = function () {
    var self = this;
    document.documentElement.lang = this.lang;
    document.title = this.t('title');
    Array.prototype.forEach.call(document.querySelectorAll('[data-t]'), function (node) {
      node.textContent = self.t(node.getAttribute('data-t'));
    });
    Array.prototype.forEach.call(document.querySelectorAll('[data-t-title]'), function (node) {
      node.title = self.t(node.getAttribute('data-t-title'));
      node.setAttribute('aria-label', node.title);
    });
    this.langButton.textContent = this.lang === 'en' ? '中文' : 'English';
    this.renderViews();
    this.renderPlay();
    this.renderSpeed();
    if (this.config.onLang) this.config.onLang(this);
    this.invalidate();
  };

  ModelApp.prototype.toggleLang = function () {
    this.lang = this.lang === 'en' ? 'zh-CN' : 'en';
    this.applyLang();
  };

  ModelApp.prototype.bindControls = function () {
    var self = this;
    this.playButton = document.getElementById('play');
    this.playButton.addEventListener('click', function () { self.togglePlay(); });
    document.getElementById('slower').addEventListener('click', function () { self.changeSpeed(-1); });
    document.getElementById('faster').addEventListener('click', function () { self.changeSpeed(1); });
    this.speedLabel = document.getElementById('speed');
    this.langButton = document.getElementById('lang');
    this.langButton.addEventListener('click', function () { self.toggleLang(); });
    this.viewBox = document.getElementById('views');
  };

  ModelApp.prototype.renderPlay = function () {
    this.playButton.textContent = (this.playing ? '❚❚ ' : '▶ ') + this.t(this.playing ? 'pause' : 'play');
    this.playButton.setAttribute('aria-pressed', this.playing ? 'true' : 'false');
  };

  ModelApp.prototype.renderSpeed = function () {
    this.speedLabel.textContent = this.config.formatSpeed(this.config.speeds[this.speedIndex], this);
  };

  ModelApp.prototype.renderViews = function () {
    var self = this;
    this.viewBox.textContent = '';
    this.config.views.forEach(function (view, i) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = self.t(view.key);
      b.setAttribute('aria-pressed', i === self.viewIndex ? 'true' : 'false');
      b.addEventListener('click', function () { self.setView(i); });
      self.viewBox.appendChild(b);
    });
  };

  ModelApp.prototype.setView = function (i) {
    var view = this.config.views[i];
    this.viewIndex = i;
    this.camera.yaw = view.yaw * DEG;
    this.camera.pitch = view.pitch * DEG;
    this.renderViews();
    this.invalidate();
  };

  ModelApp.prototype.togglePlay = function () {
    this.playing = !this.playing;
    this.renderPlay();
    this.invalidate();
  };

  ModelApp.prototype.changeSpeed = function (delta) {
    this.speedIndex = clamp(this.speedIndex + delta, 0, this.config.speeds.length - 1);
    this.renderSpeed();
  };

  ModelApp.prototype.speed = function () { return this.config.speeds[this.speedIndex]; };

  // Dragging turns the view; the chosen preset button no longer applies once it has moved.
  ModelApp.prototype.bindView = function () {
    var self = this, drag = null;
    var c = this.canvas;
    c.addEventListener('pointerdown', function (e) {
      if (e.button !== 0) return;
      drag = { x: e.clientX, y: e.clientY, yaw: self.camera.yaw, pitch: self.camera.pitch };
      c.setPointerCapture(e.pointerId);
      c.classList.add('dragging');
    });
    c.addEventListener('pointermove', function (e) {
      if (!drag) return;
      self.camera.yaw = drag.yaw + (e.clientX - drag.x) * 0.008;
      self.camera.pitch = clamp(drag.pitch + (e.clientY - drag.y) * 0.008, -89 * DEG, 89 * DEG);
      if (self.viewIndex !== -1) { self.viewIndex = -1; self.renderViews(); }
      self.invalidate();
    });
    function end(e) {
      if (!drag) return;
      drag = null;
      c.classList.remove('dragging');
      if (c.hasPointerCapture(e.pointerId)) c.releasePointerCapture(e.pointerId);
    }
    c.addEventListener('pointerup', end);
    c.addEventListener('pointercancel', end);
  };

  ModelApp.prototype.bindKeys = function () {
    var self = this;
    document.addEventListener('keydown', function (e) {
      if (e.altKey || e.ctrlKey || e.metaKey) return;
      var tag = e.target && e.target.tagName;
      var inField = tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA';
      if (e.key === ' ' || e.key === 'Spacebar') {
        // Space on a focused button would press it as well; play/pause is the one meaning here.
        e.preventDefault();
        self.togglePlay();
      } else if (e.key === '+' || e.key === '=') { self.changeSpeed(1); }
      else if (e.key === '-' || e.key === '_') { self.changeSpeed(-1); }
      else if (!inField && e.key === 'ArrowLeft') { self.turn(-5, 0); e.preventDefault(); }
      else if (!inField && e.key === 'ArrowRight') { self.turn(5, 0); e.preventDefault(); }
      else if (!inField && e.key === 'ArrowUp') { self.turn(0, -5); e.preventDefault(); }
      else if (!inField && e.key === 'ArrowDown') { self.turn(0, 5); e.preventDefault(); }
      else if (!inField && (e.key === 'r' || e.key === 'R')) { self.setView(0); }
      else if (!inField && (e.key === 'l' || e.key === 'L')) { self.toggleLang(); }
      else if (!inField && e.key >= '1' && e.key <= '9') {
        var i = e.key.charCodeAt(0) - 49;
        if (i < self.config.views.length) self.setView(i);
      }
    });
  };

  ModelApp.prototype.turn = function (dYaw, dPitch) {
    this.camera.yaw += dYaw * DEG;
    this.camera.pitch = clamp(this.camera.pitch + dPitch * DEG, -89 * DEG, 89 * DEG);
    if (this.viewIndex !== -1) { this.viewIndex = -1; this.renderViews(); }
    this.invalidate();
  };

  ModelApp.prototype.resize = function () {
    var c = this.canvas;
    var r = c.getBoundingClientRect();
    // Pixel-by-pixel shading costs grow with the square of this ratio; 1.5 keeps it sharp and quick.
    var dpr = Math.min(global.devicePixelRatio || 1, this.pixelRatioCap);
    c.width = Math.max(1, Math.round(r.width * dpr));
    c.height = Math.max(1, Math.round(r.height * dpr));
    this.width = r.width; this.height = r.height; this.dpr = dpr;
    this.invalidate();
  };

  ModelApp.prototype.frame = function (now) {
    var self = this;
    requestAnimationFrame(function (t) { self.frame(t); });
    var minGap = 1000 / this.fps;
    if (this.lastDraw !== undefined && now - this.lastDraw < minGap - 1) return;
    var dt = this.lastDraw === undefined ? 0 : Math.min(0.25, (now - this.lastDraw) / 1000);
    this.lastDraw = now;
    if (this.playing) {
      this.config.step(dt * this.speed(), this);
      this.dirty = true;
    }
    if (!this.dirty) return;
    this.dirty = false;
    var ctx = this.ctx;
    ctx.setTransform(this.dpr, 0, 0, this.dpr, 0, 0);
    ctx.clearRect(0, 0, this.width, this.height);
    this.config.draw(ctx, this.width, this.height, this);
  };

  // --- drawing helpers ------------------------------------------------------
  // Text with a dark halo so labels stay readable over bright and dark parts alike.
  function label(ctx, text, x, y, opts) {
    opts = opts || {};
    ctx.save();
    ctx.font = (opts.weight || '700') + ' ' + (opts.size || 20) + 'px ' + FONT;
    ctx.textAlign = opts.align || 'center';
    ctx.textBaseline = opts.baseline || 'middle';
    ctx.lineJoin = 'round';
    ctx.lineWidth = opts.halo === undefined ? 5 : opts.halo;
    ctx.strokeStyle = opts.haloColour || 'rgba(4, 14, 32, 0.85)';
    if (ctx.lineWidth > 0) ctx.strokeText(text, x, y);
    ctx.fillStyle = opts.colour || '#ffffff';
    ctx.fillText(text, x, y);
    ctx.restore();
  }

  // A polyline through projected points, solid where it faces the viewer, faint behind.
  function strokeWorldPath(ctx, cam, points, visible, style) {
    var prev = null;
    for (var i = 0; i < points.length; i++) {
      var p = cam.project(points[i]);
      var front = visible ? visible(points[i], i) : true;
      if (prev) {
        ctx.beginPath();
        ctx.moveTo(prev.x, prev.y);
        ctx.lineTo(p.x, p.y);
        ctx.globalAlpha = front && prev.front ? 1 : (style.backAlpha === undefined ? 0.25 : style.backAlpha);
        ctx.strokeStyle = typeof style.colour === 'function' ? style.colour(points[i], i) : style.colour;
        ctx.lineWidth = style.width || 2;
        ctx.stroke();
      }
      prev = { x: p.x, y: p.y, front: front };
    }
    ctx.globalAlpha = 1;
  }

  function arrowHead(ctx, from, to, size, colour) {
    var a = Math.atan2(to.y - from.y, to.x - from.x);
    ctx.save();
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.moveTo(to.x, to.y);
    ctx.lineTo(to.x - size * Math.cos(a - 0.45), to.y - size * Math.sin(a - 0.45));
    ctx.lineTo(to.x - size * Math.cos(a + 0.45), to.y - size * Math.sin(a + 0.45));
    ctx.closePath();
    ctx.fill();
    ctx.restore();
  }

  // A fixed, seeded star field, so the background does not flicker between frames.
  function drawStars(ctx, w, h) {
    var g = ctx.createLinearGradient(0, 0, 0, h);
    g.addColorStop(0, '#050d1f');
    g.addColorStop(1, '#0c1c3a');
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
    var seed = 7;
    function rnd() { seed = (seed * 16807) % 2147483647; return seed / 2147483647; }
    ctx.fillStyle = '#ffffff';
    for (var i = 0; i < 160; i++) {
      var x = rnd() * w, y = rnd() * h, r = rnd() * 1.3 + 0.2;
      ctx.globalAlpha = 0.25 + rnd() * 0.6;
      ctx.fillRect(x, y, r, r);
    }
    ctx.globalAlpha = 1;
  }

  var MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  // Day of the year (1..365, no leap day) to month and day.
  function monthDay(n) {
    var d = Math.floor(n);
    for (var m = 0; m < 12; m++) {
      if (d <= MONTH_DAYS[m]) return { month: m + 1, day: Math.max(1, d) };
      d -= MONTH_DAYS[m];
    }
    return { month: 12, day: 31 };
  }
  function formatDate(n, lang) {
    var md = monthDay(n);
    var names = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    return lang === 'en' ? names[md.month - 1] + ' ' + md.day : md.month + '月' + md.day + '日';
  }

  // Where the Earth is in its year, as an angle from the March equinox (0) through the
  // June solstice (π/2), the September equinox (π) and the December solstice (3π/2).
  // Interpolating between those four dates, rather than spreading the year evenly,
  // puts the Sun exactly over a tropic on each solstice, as the lessons state, and
  // keeps the winter half of the year a few days shorter, as it really is.
  var TERM_DAYS = [80, 173, 266, 356, 445];   // 21 Mar, 22 Jun, 23 Sep, 22 Dec, next 21 Mar
  function yearPhase(n) {
    var d = n;
    while (d < TERM_DAYS[0]) d += 365;
    while (d >= TERM_DAYS[4]) d -= 365;
    for (var i = 0; i < 4; i++) {
      if (d < TERM_DAYS[i + 1]) return (i + (d - TERM_DAYS[i]) / (TERM_DAYS[i + 1] - TERM_DAYS[i])) * Math.PI / 2;
    }
    return 0;
  }

  // The Sun's declination (degrees) on a day of the year.
  var TILT = 23.44;
  function declination(n) { return TILT * Math.sin(yearPhase(n)); }

  var FONT = '"Noto Sans CJK SC", "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", system-ui, sans-serif';

  global.Orvy = {
    ModelApp: ModelApp,
    Camera: Camera,
    V: V,
    DEG: DEG,
    TILT: TILT,
    clamp: clamp,
    label: label,
    strokeWorldPath: strokeWorldPath,
    arrowHead: arrowHead,
    drawStars: drawStars,
    monthDay: monthDay,
    formatDate: formatDate,
    declination: declination,
    yearPhase: yearPhase,
    FONT: FONT,
    params: params
  };
})(window);
