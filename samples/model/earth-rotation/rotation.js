/* The Earth's rotation: sunlight from the left, a lit day side and a dark night
   side, the terminator between them, and one place on the surface (Beijing)
   carried through day and night as the Earth turns from west to east. */
(function () {
  'use strict';
  var O = window.Orvy, V = O.V, DEG = O.DEG;

  var SEASONS = [
    { key: 'season.march', day: 80 },
    { key: 'season.june', day: 173 },
    { key: 'season.september', day: 266 },
    { key: 'season.december', day: 356 }
  ];
  var PLACE = { lat: 39.9 * DEG, lon: 116.4 * DEG };
  var SUN = [-1, 0, 0];                 // sunlight arrives from the left of the scene

  var state = { utc: 7, season: 1 };    // Beijing's mid-afternoon: the place is in view, heading for dusk

  // Axis for the chosen date, with the scene turned so that the Sun stays on the left.
  function axisFor(day) {
    var theta = O.yearPhase(day) - Math.PI / 2;
    var a0 = [-Math.sin(O.TILT * DEG), Math.cos(O.TILT * DEG), 0];
    return V.norm(V.rotY(a0, -theta));
  }

  function scene() {
    var frame = window.Globe.earthFrame(axisFor(SEASONS[state.season].day));
    var psi = Math.atan2(V.dot(SUN, frame.e2), V.dot(SUN, frame.e1));
    // Spin so that the local solar time on the prime meridian equals state.utc.
    var spin = psi + (state.utc - 12) * Math.PI / 12;
    return { frame: frame, spin: spin, psi: psi };
  }

  function pad(n) { return (n < 10 ? '0' : '') + n; }
  function clock(hours) {
    var h = ((hours % 24) + 24) % 24;
    var m = Math.floor(h * 60 + 1e-6);
    return pad(Math.floor(m / 60)) + ':' + pad(m % 60);
  }

  function dayLengthHours(lat, decl) {
    var x = -Math.tan(lat) * Math.tan(decl);
    if (x <= -1) return 24;
    if (x >= 1) return 0;
    return 2 * Math.acos(x) / DEG / 15;
  }

  var app;
  var texts = {
    'zh-CN': {
      title: '地球自转：昼夜交替与晨昏线',
      play: '播放', pause: '暂停', slower: '减速', faster: '加速',
      speed: '{0} 小时/秒',
      'view.side': '侧视', 'view.sun': '从太阳看', 'view.north': '北极上空', 'view.night': '夜半球',
      'panel.title': '北京（39.9°N，116.4°E）',
      'info.localTime': '地方时', 'info.state': '此刻', 'info.subsolar': '太阳直射点', 'info.dayLength': '当日昼长',
      'info.date': '日期',
      'state.day': '☀ 白昼', 'state.night': '☾ 黑夜', 'state.dawn': '晨（日出前后）', 'state.dusk': '昏（日落前后）',
      'season.march': '春分', 'season.june': '夏至', 'season.september': '秋分', 'season.december': '冬至',
      'fact.direction': '自转方向：自西向东；从北极上空看呈逆时针，从南极上空看呈顺时针。',
      'fact.period': '自转周期约 23 时 56 分（恒星日）；昼夜交替周期为 24 小时（太阳日）。',
      hint: '拖动画面可转动视角 · 空格 播放/暂停 · +/− 调速 · 方向键 转动视角',
      'label.sunlight': '太阳光', 'label.axis': '地轴', 'label.dawn': '晨线', 'label.dusk': '昏线',
      'label.place': '北京', 'label.spin': '自西向东', 'label.equator': '赤道',
      'label.dayArc': '昼弧', 'label.nightArc': '夜弧',
      north: 'N', south: 'S', hours: '{0} 小时 {1} 分', latN: '{0}°N', latS: '{0}°S', lat0: '0°（赤道）'
    },
    en: {
      title: "Earth's rotation: day, night and the terminator",
      play: 'Play', pause: 'Pause', slower: 'Slower', faster: 'Faster',
      speed: '{0} h per second',
      'view.side': 'Side', 'view.sun': 'From the Sun', 'view.north': 'Above N pole', 'view.night': 'Night side',
      'panel.title': 'Beijing (39.9°N, 116.4°E)',
      'info.localTime': 'Local solar time', 'info.state': 'Now', 'info.subsolar': 'Sun overhead at', 'info.dayLength': 'Day length',
      'info.date': 'Date',
      'state.day': '☀ Day', 'state.night': '☾ Night', 'state.dawn': 'Dawn (around sunrise)', 'state.dusk': 'Dusk (around sunset)',
      'season.march': 'Mar equinox', 'season.june': 'Jun solstice', 'season.september': 'Sep equinox', 'season.december': 'Dec solstice',
      'fact.direction': 'Direction: west to east; anticlockwise seen from above the North Pole, clockwise from above the South Pole.',
      'fact.period': 'One turn takes about 23 h 56 min (sidereal day); day follows night every 24 h (solar day).',
      hint: 'Drag to turn the view · Space play/pause · +/− speed · arrow keys turn the view',
      'label.sunlight': 'Sunlight', 'label.axis': 'Axis', 'label.dawn': 'Dawn line', 'label.dusk': 'Dusk line',
      'label.place': 'Beijing', 'label.spin': 'West → east', 'label.equator': 'Equator',
      'label.dayArc': 'day arc', 'label.nightArc': 'night arc',
      north: 'N', south: 'S', hours: '{0} h {1} min', latN: '{0}°N', latS: '{0}°S', lat0: '0° (equator)'
    }
  };

  function renderSeasons() {
    var box = document.getElementById('seasons');
    box.textContent = '';
    SEASONS.forEach(function (s, i) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = app.t(s.key);
      b.setAttribute('aria-pressed', i === state.season ? 'true' : 'false');
      b.addEventListener('click', function () { state.season = i; renderSeasons(); app.invalidate(); });
      box.appendChild(b);
    });
  }

  function latText(lat) {
    var d = Math.abs(lat / DEG);
    if (d < 0.05) return app.t('lat0');
    return app.t(lat > 0 ? 'latN' : 'latS', d.toFixed(1));
  }

  function updatePanel(s) {
    var local = state.utc + PLACE.lon / DEG / 15;
    var p = window.Globe.surfacePoint(s.frame, s.spin, [0, 0, 0], 1, PLACE.lat, PLACE.lon);
    var lit = V.dot(p, SUN);
    var st = lit > 0.05 ? 'state.day' : lit < -0.05 ? 'state.night' : (((local % 24) + 24) % 24 < 12 ? 'state.dawn' : 'state.dusk');
    document.getElementById('local-time').textContent = clock(local);
    document.getElementById('day-state').textContent = app.t(st);
    var decl = Math.asin(V.dot(SUN, s.frame.axis));
    document.getElementById('subsolar').textContent = latText(decl);
    var len = dayLengthHours(PLACE.lat, decl);
    var mins = Math.round(len * 60);
    document.getElementById('day-length').textContent = app.t('hours', Math.floor(mins / 60), mins % 60);
  }

  function facing(cam, centre) {
    return function (p) { return cam.toView(V.sub(p, centre))[2] > 0; };
  }

  function draw(ctx, w, h, a) {
    app = a;
    var cam = a.camera;
    var panelW = w > 760 ? Math.min(w * 0.38, 20 * parseFloat(getComputedStyle(document.documentElement).fontSize)) + 16 : 0;
    cam.cx = (w - panelW) / 2;
    cam.cy = h / 2;
    cam.scale = Math.min((w - panelW) * 0.26, h * 0.34);
    O.drawStars(ctx, w, h);
    var s = scene();
    var centre = [0, 0, 0];
    var front = facing(cam, centre);

    // The Sun, far off to the left, and its parallel rays.
    var sunPos = cam.project(V.mul(SUN, 4.2));
    var glow = ctx.createRadialGradient(sunPos.x, sunPos.y, 0, sunPos.x, sunPos.y, cam.scale * 0.7);
    glow.addColorStop(0, 'rgba(255, 244, 200, 1)');
    glow.addColorStop(0.25, 'rgba(255, 209, 102, 0.9)');
    glow.addColorStop(1, 'rgba(255, 180, 60, 0)');
    ctx.fillStyle = glow;
    ctx.beginPath(); ctx.arc(sunPos.x, sunPos.y, cam.scale * 0.7, 0, Math.PI * 2); ctx.fill();
    [-0.8, -0.4, 0, 0.4, 0.8].forEach(function (y) {
      var hitX = -Math.sqrt(1 - y * y);
      var from = cam.project([-3.3, y, 0]), to = cam.project([hitX - 0.04, y, 0]);
      ctx.strokeStyle = 'rgba(255, 214, 110, 0.9)';
      ctx.lineWidth = 3;
      ctx.beginPath(); ctx.moveTo(from.x, from.y); ctx.lineTo(to.x, to.y); ctx.stroke();
      O.arrowHead(ctx, from, to, 14, 'rgba(255, 214, 110, 0.95)');
    });
    var rayLabel = cam.project([-2.6, 1.05, 0]);
    O.label(ctx, a.t('label.sunlight'), rayLabel.x, rayLabel.y, { size: 22, colour: '#ffd166' });

    // Axis behind the globe first, so the globe hides its far half.
    var north = V.mul(s.frame.axis, 1.45), south = V.mul(s.frame.axis, -1.45);
    O.strokeWorldPath(ctx, cam, [south, north], null, { colour: 'rgba(255,255,255,0.55)', width: 3 });

    window.Globe.draw(ctx, cam, centre, 1, s.frame, s.spin, SUN, { continents: true, night: 0.2 }, a.dpr);

    // Near half of the axis again, above the globe.
    var npole = V.mul(s.frame.axis, 1.0), spole = V.mul(s.frame.axis, -1.0);
    if (front(npole)) O.strokeWorldPath(ctx, cam, [npole, north], null, { colour: '#ffffff', width: 3 });
    if (front(spole)) O.strokeWorldPath(ctx, cam, [spole, south], null, { colour: '#ffffff', width: 3 });
    var np = cam.project(north), sp = cam.project(south);
    var hides = function (p) { return window.Globe.hidden(cam, centre, 1, p); };
    if (!hides(north)) O.label(ctx, a.t('north'), np.x, np.y - 16, { size: 24 });
    if (!hides(south)) O.label(ctx, a.t('south'), sp.x, sp.y + 16, { size: 24 });
    var axisAt = V.mul(s.frame.axis, -1.28);
    var axisLabel = cam.project(axisAt);
    if (!hides(axisAt)) O.label(ctx, a.t('label.axis'), axisLabel.x + 40, axisLabel.y, { size: 20, colour: '#dfe9f7' });

    // Equator, and Beijing's parallel split into its day arc and night arc.
    var eq = [], par = [];
    for (var i = 0; i <= 96; i++) {
      var lon = i / 96 * Math.PI * 2;
      eq.push(window.Globe.surfacePoint(s.frame, s.spin, centre, 1.003, 0, lon));
      par.push(window.Globe.surfacePoint(s.frame, s.spin, centre, 1.004, PLACE.lat, lon));
    }
    O.strokeWorldPath(ctx, cam, eq, front, { colour: 'rgba(255,255,255,0.8)', width: 2, backAlpha: 0 });
    O.strokeWorldPath(ctx, cam, par, front, {
      colour: function (p) { return V.dot(p, SUN) > 0 ? '#ffd166' : '#7fb2ff'; }, width: 4, backAlpha: 0
    });

    // Dawn and dusk halves of the terminator, named where they face the viewer.
    [['label.dawn', -1], ['label.dusk', 1]].forEach(function (d) {
      var pt = window.Globe.surfacePoint(s.frame, 0, centre, 1.0, 25 * DEG, s.psi + d[1] * Math.PI / 2);
      if (!front(pt)) return;
      var q = cam.project(pt);
      O.label(ctx, a.t(d[0]), q.x, q.y, { size: 22, colour: '#ffcf7a' });
    });

    // The place itself.
    var place = window.Globe.surfacePoint(s.frame, s.spin, centre, 1.0, PLACE.lat, PLACE.lon);
    var pp = cam.project(place);
    var visible = front(place);
    ctx.globalAlpha = visible ? 1 : 0.35;
    ctx.fillStyle = '#ff4d4d';
    ctx.strokeStyle = '#ffffff';
    ctx.lineWidth = 3;
    ctx.beginPath(); ctx.arc(pp.x, pp.y, 9, 0, Math.PI * 2); ctx.fill(); ctx.stroke();
    ctx.globalAlpha = 1;
    if (visible) O.label(ctx, a.t('label.place'), pp.x + 16, pp.y - 18, { size: 22, align: 'left' });

    // Direction of spin: an arrow circling the north pole.
    var ring = [];
    for (var k = 0; k <= 30; k++) {
      ring.push(window.Globe.surfacePoint(s.frame, 0, centre, 1.08, 68 * DEG, s.psi + (k / 30 - 0.5) * 2.2 + Math.PI));
    }
    O.strokeWorldPath(ctx, cam, ring, null, { colour: '#9fe870', width: 4 });
    var r1 = cam.project(ring[ring.length - 2]), r2 = cam.project(ring[ring.length - 1]);
    O.arrowHead(ctx, r1, r2, 16, '#9fe870');
    var rl = cam.project(ring[15]);
    O.label(ctx, a.t('label.spin'), rl.x, rl.y - 22, { size: 20, colour: '#c9f5a8' });

    updatePanel(s);
  }

  app = new O.ModelApp({
    texts: texts,
    speeds: [0.25, 0.5, 1, 2, 4, 8],
    speedIndex: 3,
    formatSpeed: function (v, a) { return a.t('speed', v); },
    views: [
      { key: 'view.side', yaw: -28, pitch: 12 },
      { key: 'view.sun', yaw: -90, pitch: 8 },
      { key: 'view.north', yaw: -20, pitch: 86 },
      { key: 'view.night', yaw: 90, pitch: 8 }
    ],
    cameraDistance: 9,
    step: function (hours) { state.utc = (state.utc + hours) % 24; },
    draw: draw,
    onLang: function (a) { app = a; renderSeasons(); }
  });
})();
