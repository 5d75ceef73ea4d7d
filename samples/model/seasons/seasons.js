/* The seasons at one place: the Sun's path across the sky on a chosen day at a
   chosen latitude, its noon height with a pole's shadow, and two charts over the
   year, noon height and day length, with the chosen date marked. */
(function () {
  'use strict';
  var O = window.Orvy, V = O.V, DEG = O.DEG;

  var DOME = 3;
  var POLE = 0.75;
  var PLACES = [
    { key: 'place.equator', lat: 0 },
    { key: 'place.beijing', lat: 40 },
    { key: 'place.arctic', lat: 90 - O.TILT },   // the circle itself: polar day and night just reach it
    { key: 'place.sydney', lat: -34 }
  ];
  var TERMS = [
    { key: 'term.march', day: 80 }, { key: 'term.june', day: 173 },
    { key: 'term.september', day: 266 }, { key: 'term.december', day: 356 }
  ];

  var state = { lat: 40, day: 173 };
  var app;

  var texts = {
    'zh-CN': {
      title: '正午太阳高度与昼夜长短',
      play: '播放', pause: '暂停', slower: '减速', faster: '加速',
      speed: '{0} 天/秒',
      'view.oblique': '斜视', 'view.south': '面向南方', 'view.top': '俯视',
      'ctl.latitude': '纬度', 'ctl.date': '日期',
      'place.equator': '赤道', 'place.beijing': '北京 40°N', 'place.arctic': '北极圈', 'place.sydney': '悉尼 34°S',
      'info.subsolar': '太阳直射点', 'info.noon': '正午太阳高度', 'info.day': '昼长 / 夜长',
      'chart.noon': '正午太阳高度（全年）', 'chart.day': '昼长（全年）',
      'term.march': '春分', 'term.june': '夏至', 'term.september': '秋分', 'term.december': '冬至',
      polarDay: '极昼', polarNight: '极夜', belowHorizon: '太阳不升起（极夜）',
      dayNight: '{0} / {1}', hm: '{0}时{1}分',
      north: '北', south: '南', east: '东', west: '西', zenith: '天顶',
      'label.noonSun': '正午太阳', 'label.height': '{0}°', 'label.shadow': '正午日影', 'label.path': '太阳视运动路径',
      hint: '拖动画面可转动视角 · 空格 播放/暂停 · +/− 调速 · 方向键 转动视角',
      latN: '{0}°N', latS: '{0}°S', lat0: '0°', hours: '{0} 时'
    },
    en: {
      title: "The Sun's noon height and the length of day",
      play: 'Play', pause: 'Pause', slower: 'Slower', faster: 'Faster',
      speed: '{0} days per second',
      'view.oblique': 'Oblique', 'view.south': 'Facing south', 'view.top': 'From above',
      'ctl.latitude': 'Latitude', 'ctl.date': 'Date',
      'place.equator': 'Equator', 'place.beijing': 'Beijing 40°N', 'place.arctic': 'Arctic Circle', 'place.sydney': 'Sydney 34°S',
      'info.subsolar': 'Sun overhead at', 'info.noon': 'Noon Sun height', 'info.day': 'Day / night',
      'chart.noon': 'Noon Sun height through the year', 'chart.day': 'Day length through the year',
      'term.march': 'Mar eq.', 'term.june': 'Jun sol.', 'term.september': 'Sep eq.', 'term.december': 'Dec sol.',
      polarDay: 'polar day', polarNight: 'polar night', belowHorizon: 'the Sun stays down (polar night)',
      dayNight: '{0} / {1}', hm: '{0} h {1} min',
      north: 'N', south: 'S', east: 'E', west: 'W', zenith: 'Zenith',
      'label.noonSun': 'Noon Sun', 'label.height': '{0}°', 'label.shadow': 'Noon shadow', 'label.path': "Sun's path across the sky",
      hint: 'Drag to turn the view · Space play/pause · +/− speed · arrow keys turn the view',
      latN: '{0}°N', latS: '{0}°S', lat0: '0°', hours: '{0} h'
    }
  };

  // --- astronomy ------------------------------------------------------------
  function noonHeight(lat, decl) { return 90 - Math.abs(lat - decl); }
  function dayLength(lat, decl) {
    var x = -Math.tan(lat * DEG) * Math.tan(decl * DEG);
    if (x <= -1) return 24;
    if (x >= 1) return 0;
    return 2 * Math.acos(x) / DEG / 15;
  }
  // Direction of the Sun in the local sky as world coordinates (west, up, north).
  function sunDirection(lat, decl, hourAngle) {
    var p = lat * DEG, d = decl * DEG;
    var east = -Math.cos(d) * Math.sin(hourAngle);
    var north = Math.cos(p) * Math.sin(d) - Math.sin(p) * Math.cos(d) * Math.cos(hourAngle);
    var up = Math.sin(p) * Math.sin(d) + Math.cos(p) * Math.cos(d) * Math.cos(hourAngle);
    return [-east, up, north];
  }

  function latText(lat) {
    var d = Math.abs(lat);
    if (d < 0.05) return app.t('lat0');
    return app.t(lat > 0 ? 'latN' : 'latS', d % 1 ? d.toFixed(1) : d.toFixed(0));
  }
  function hm(hours) {
    var m = Math.round(hours * 60);
    return app.t('hm', Math.floor(m / 60), m % 60);
  }

  // --- controls -------------------------------------------------------------
  var latInput = document.getElementById('lat');
  var dayInput = document.getElementById('day');
  latInput.addEventListener('input', function () { state.lat = Number(latInput.value); renderPlaces(); app.invalidate(); });
  dayInput.addEventListener('input', function () { state.day = Number(dayInput.value); app.invalidate(); });

  function renderPlaces() {
    var box = document.getElementById('places');
    box.textContent = '';
    PLACES.forEach(function (p) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = app.t(p.key);
      b.setAttribute('aria-pressed', Math.abs(p.lat - state.lat) < 0.05 ? 'true' : 'false');
      b.addEventListener('click', function () { state.lat = p.lat; renderPlaces(); app.invalidate(); });
      box.appendChild(b);
    });
  }

  function updatePanel(decl) {
    document.getElementById('lat-out').textContent = latText(state.lat);
    document.getElementById('day-out').textContent = O.formatDate(state.day, app.lang);
    document.getElementById('subsolar').textContent = latText(Math.round(decl * 10) / 10);
    var h = noonHeight(state.lat, decl);
    document.getElementById('noon').textContent = h > 0 ? h.toFixed(1) + '°' : app.t('belowHorizon');
    var len = dayLength(state.lat, decl);
    var text = len >= 24 ? app.t('polarDay') : len <= 0 ? app.t('polarNight') : app.t('dayNight', hm(len), hm(24 - len));
    document.getElementById('daylen').textContent = text;
    if (document.activeElement !== latInput) latInput.value = String(state.lat);
    if (document.activeElement !== dayInput) dayInput.value = String(Math.round(state.day));
  }

  // --- the sky dome -----------------------------------------------------------
  function drawSky(ctx, w, h, a, decl) {
    var cam = a.camera;
    O.drawStars(ctx, w, h);
    // Ground: a disc of the horizon.
    var ring = [];
    for (var i = 0; i <= 96; i++) {
      var t = i / 96 * Math.PI * 2;
      ring.push([DOME * Math.cos(t), 0, DOME * Math.sin(t)]);
    }
    ctx.beginPath();
    ring.forEach(function (p, i) { var q = cam.project(p); if (i) ctx.lineTo(q.x, q.y); else ctx.moveTo(q.x, q.y); });
    ctx.closePath();
    ctx.fillStyle = 'rgba(76, 128, 72, 0.85)';
    ctx.fill();
    ctx.strokeStyle = 'rgba(210, 235, 200, 0.9)';
    ctx.lineWidth = 2;
    ctx.stroke();

    // North-south line and the compass points.
    O.strokeWorldPath(ctx, cam, [[0, 0, DOME], [0, 0, -DOME]], null, { colour: 'rgba(255,255,255,0.5)', width: 2 });
    O.strokeWorldPath(ctx, cam, [[DOME, 0, 0], [-DOME, 0, 0]], null, { colour: 'rgba(255,255,255,0.3)', width: 1.5 });
    [['north', [0, 0, DOME * 1.12]], ['south', [0, 0, -DOME * 1.12]], ['east', [-DOME * 1.12, 0, 0]], ['west', [DOME * 1.12, 0, 0]]].forEach(function (c) {
      var q = cam.project(c[1]);
      O.label(ctx, a.t(c[0]), q.x, q.y, { size: 26, colour: c[0] === 'south' ? '#ffd166' : '#ffffff' });
    });

    // The meridian arc through the zenith, faint, as a frame for the Sun's height.
    var meridian = [];
    for (i = 0; i <= 48; i++) {
      var m = i / 48 * Math.PI;
      meridian.push([0, DOME * Math.sin(m), DOME * Math.cos(m)]);
    }
    O.strokeWorldPath(ctx, cam, meridian, null, { colour: 'rgba(170, 200, 240, 0.35)', width: 1.5 });
    var zen = cam.project([0, DOME, 0]);
    O.label(ctx, a.t('zenith'), zen.x - 30, zen.y - 14, { size: 18, colour: '#c8daf2', weight: '500', align: 'right' });

    // The Sun's path over the whole day: bright above the horizon, faint below.
    var path = [];
    for (i = 0; i <= 144; i++) path.push(V.mul(sunDirection(state.lat, decl, (i / 144 - 0.5) * 2 * Math.PI), DOME));
    O.strokeWorldPath(ctx, cam, path, function (p) { return p[1] >= 0; }, { colour: '#ffd166', width: 4, backAlpha: 0.22 });
    var morning = cam.project(path[36]);
    if (path[36][1] > 0) O.label(ctx, a.t('label.path'), morning.x, morning.y - 22, { size: 17, colour: '#ffe8a8', weight: '500' });

    // Pole and its noon shadow.
    var noonSun = sunDirection(state.lat, decl, 0);
    var height = noonHeight(state.lat, decl);
    var base = cam.project([0, 0, 0]), top = cam.project([0, POLE, 0]);
    if (height > 0.5) {
      var horiz = V.norm([noonSun[0], 0, noonSun[2]]);
      if (!isFinite(horiz[0]) || Math.hypot(noonSun[0], noonSun[2]) < 1e-6) horiz = [0, 0, -1];
      var len = Math.min(DOME * 0.95, POLE / Math.tan(height * DEG));
      var tip = cam.project(V.mul(horiz, -len));
      ctx.strokeStyle = 'rgba(10, 20, 10, 0.8)';
      ctx.lineWidth = 7;
      ctx.lineCap = 'round';
      ctx.beginPath(); ctx.moveTo(base.x, base.y); ctx.lineTo(tip.x, tip.y); ctx.stroke();
      if (len > 0.35) {
        var sl = cam.project(V.mul(horiz, -len * 0.6));
        O.label(ctx, a.t('label.shadow'), sl.x, sl.y + 20, { size: 16, weight: '500' });
      }
    }
    ctx.strokeStyle = '#f4e9d8';
    ctx.lineWidth = 5;
    ctx.lineCap = 'round';
    ctx.beginPath(); ctx.moveTo(base.x, base.y); ctx.lineTo(top.x, top.y); ctx.stroke();

    // Noon Sun with its height measured from the horizon below it.
    if (height > -0.5) {
      var side = noonSun[2] >= 0 ? 1 : -1;
      var arc = [];
      var steps = 30;
      for (i = 0; i <= steps; i++) {
        var ang = Math.max(0, height) * DEG * i / steps;
        arc.push([0, DOME * 0.55 * Math.sin(ang), side * DOME * 0.55 * Math.cos(ang)]);
      }
      O.strokeWorldPath(ctx, cam, [[0, 0, 0], V.mul(noonSun, DOME)], null, { colour: 'rgba(255, 209, 102, 0.7)', width: 2 });
      O.strokeWorldPath(ctx, cam, arc, null, { colour: '#ff9f43', width: 3 });
      var mid = cam.project(arc[Math.floor(steps / 2)]);
      O.label(ctx, a.t('label.height', Math.max(0, height).toFixed(1)), mid.x + (side > 0 ? 34 : -34), mid.y, { size: 24, colour: '#ffb870' });
      var sunP = cam.project(V.mul(noonSun, DOME));
      var g = ctx.createRadialGradient(sunP.x, sunP.y, 2, sunP.x, sunP.y, 30);
      g.addColorStop(0, '#fffbe6');
      g.addColorStop(0.45, '#ffd166');
      g.addColorStop(1, 'rgba(255, 180, 60, 0)');
      ctx.fillStyle = g;
      ctx.beginPath(); ctx.arc(sunP.x, sunP.y, 30, 0, Math.PI * 2); ctx.fill();
      O.label(ctx, a.t('label.noonSun'), sunP.x, sunP.y - 40, { size: 20, colour: '#ffd166' });
    }
  }

  // --- charts ---------------------------------------------------------------
  function prepareChart(id) {
    var c = document.getElementById(id);
    var r = c.getBoundingClientRect();
    var dpr = Math.min(window.devicePixelRatio || 1, 2);
    var wPx = Math.max(1, Math.round(r.width * dpr)), hPx = Math.max(1, Math.round(r.height * dpr));
    if (c.width !== wPx || c.height !== hPx) { c.width = wPx; c.height = hPx; }
    var ctx = c.getContext('2d');
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, r.width, r.height);
    return { ctx: ctx, w: r.width, h: r.height };
  }

  function drawChart(id, valueOf, yMax, yStep, unit, colour) {
    var ch = prepareChart(id);
    var ctx = ch.ctx, w = ch.w, h = ch.h;
    if (w < 10 || h < 10) return;
    var L = 40, R = 10, T = 20, B = 22;
    var pw = w - L - R, ph = h - T - B;
    var sx = function (d) { return L + (d - 1) / 364 * pw; };
    var sy = function (v) { return T + (1 - Math.max(0, Math.min(yMax, v)) / yMax) * ph; };
    ctx.font = '12px ' + O.FONT;
    ctx.textBaseline = 'middle';
    for (var v = 0; v <= yMax; v += yStep) {
      ctx.strokeStyle = 'rgba(173, 205, 245, 0.18)';
      ctx.lineWidth = 1;
      ctx.beginPath(); ctx.moveTo(L, sy(v)); ctx.lineTo(L + pw, sy(v)); ctx.stroke();
      ctx.fillStyle = '#c8daf2';
      ctx.textAlign = 'right';
      ctx.fillText(v + unit, L - 5, sy(v));
    }
    // Month initials along the bottom, the solstices and equinoxes as upright lines.
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    var start = 1;
    var months = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
    months.forEach(function (n, i) {
      if (i % 2 === 0) ctx.fillText(String(i + 1), sx(start + n / 2), T + ph + 5);
      start += n;
    });
    TERMS.forEach(function (term) {
      ctx.strokeStyle = 'rgba(255, 209, 102, 0.35)';
      ctx.setLineDash([4, 4]);
      ctx.beginPath(); ctx.moveTo(sx(term.day), T); ctx.lineTo(sx(term.day), T + ph); ctx.stroke();
      ctx.setLineDash([]);
      ctx.fillStyle = '#ffd166';
      ctx.textBaseline = 'bottom';
      ctx.fillText(app.t(term.key), Math.min(L + pw - 16, sx(term.day)), T - 3);
    });
    ctx.strokeStyle = colour;
    ctx.lineWidth = 3;
    ctx.beginPath();
    for (var d = 1; d <= 365; d++) {
      var y = sy(valueOf(d));
      if (d === 1) ctx.moveTo(sx(d), y); else ctx.lineTo(sx(d), y);
    }
    ctx.stroke();
    var cur = valueOf(state.day);
    var cx = sx(state.day), cy = sy(cur);
    ctx.strokeStyle = 'rgba(255,255,255,0.7)';
    ctx.lineWidth = 1.5;
    ctx.beginPath(); ctx.moveTo(cx, T); ctx.lineTo(cx, T + ph); ctx.stroke();
    ctx.fillStyle = '#ffffff';
    ctx.beginPath(); ctx.arc(cx, cy, 6, 0, Math.PI * 2); ctx.fill();
    ctx.fillStyle = colour;
    ctx.beginPath(); ctx.arc(cx, cy, 4, 0, Math.PI * 2); ctx.fill();
  }

  function draw(ctx, w, h, a) {
    app = a;
    var decl = O.declination(state.day);
    var cam = a.camera;
    var panel = document.querySelector('.panel');
    var panelW = w > 760 ? panel.getBoundingClientRect().width + 16 : 0;
    cam.cx = (w - panelW) / 2;
    cam.cy = h * 0.62;
    cam.scale = Math.min((w - panelW) * 0.13, h * 0.15);
    drawSky(ctx, w, h, a, decl);
    drawChart('chart-noon', function (d) { return noonHeight(state.lat, O.declination(d)); }, 90, 30, '°', '#ff9f43');
    drawChart('chart-day', function (d) { return dayLength(state.lat, O.declination(d)); }, 24, 6, 'h', '#6cc3ff');
    updatePanel(decl);
  }

  app = new O.ModelApp({
    texts: texts,
    speeds: [2, 5, 10, 20, 40],
    speedIndex: 2,
    formatSpeed: function (v, a) { return a.t('speed', v); },
    views: [
      { key: 'view.oblique', yaw: 35, pitch: 24 },
      { key: 'view.south', yaw: 0, pitch: 6 },
      { key: 'view.top', yaw: 0, pitch: 88 }
    ],
    cameraDistance: 14,
    step: function (days) {
      state.day += days;
      if (state.day >= 366) state.day -= 365;
    },
    draw: draw,
    onLang: function (a) { app = a; renderPlaces(); }
  });
})();
