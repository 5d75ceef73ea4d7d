/* The Earth's revolution: the Earth circles the Sun once a year while its tilted
   axis keeps pointing the same way in space, so the Sun's direct rays wander
   between the tropics. The equinoxes and solstices are marked on the orbit. */
(function () {
  'use strict';
  var O = window.Orvy, V = O.V, DEG = O.DEG;

  var ORBIT = 4;            // orbit radius in scene units (the sizes are not to scale)
  var EARTH = 0.55;
  var MARK_EARTH = 0.3;
  var AXIS = V.norm([-Math.sin(O.TILT * DEG), Math.cos(O.TILT * DEG), 0]);
  var FRAME = null;

  var MARKS = [
    { key: 'mark.march', date: 'date.march', day: 80 },
    { key: 'mark.june', date: 'date.june', day: 173 },
    { key: 'mark.september', date: 'date.september', day: 266 },
    { key: 'mark.december', date: 'date.december', day: 356 }
  ];

  var state = { day: 100 };
  var app;

  // Position on the (circular) orbit: March equinox nearest the viewer, June to the right,
  // so the Earth runs anticlockwise when seen from above the North Pole.
  function positionOn(day) {
    var theta = O.yearPhase(day) - Math.PI / 2;
    return [ORBIT * Math.cos(theta), 0, -ORBIT * Math.sin(theta)];
  }

  var texts = {
    'zh-CN': {
      title: '地球公转：四季的成因',
      play: '播放', pause: '暂停', slower: '减速', faster: '加速',
      speed: '{0} 天/秒',
      'view.oblique': '斜视', 'view.top': '俯视', 'view.side': '侧视',
      'info.date': '日期', 'info.subsolar': '太阳直射点', 'info.season': '北半球', 'info.arctic': '极昼范围',
      'info.scrub': '拖动选择日期',
      'season.spring': '春季', 'season.summer': '夏季', 'season.autumn': '秋季', 'season.winter': '冬季',
      'polar.north': '{0}°N 以北', 'polar.south': '{0}°S 以南', 'polar.none': '无（全球昼夜平分）',
      'mark.march': '春分', 'mark.june': '夏至', 'mark.september': '秋分', 'mark.december': '冬至',
      'date.march': '3月21日前后', 'date.june': '6月22日前后', 'date.september': '9月23日前后', 'date.december': '12月22日前后',
      'facts.title': '要点',
      'fact.direction': '公转方向：自西向东，从北极上空看呈逆时针。',
      'fact.period': '公转周期：约 365 日 6 时 9 分（1 恒星年）。',
      'fact.axis': '地轴与公转轨道面夹角约 66.5°（黄赤交角 23°26′），地轴北端始终指向北极星附近。',
      'fact.legend': '地球上：白线为赤道，黄线为南、北回归线，蓝线为南、北极圈。',
      hint: '拖动画面可转动视角 · 空格 播放/暂停 · +/− 调速 · 方向键 转动视角',
      'label.sun': '太阳', 'label.polaris': '指向北极星', 'label.direction': '公转方向',
      latN: '{0}°N', latS: '{0}°S', lat0: '0°（赤道）'
    },
    en: {
      title: "Earth's revolution: why there are seasons",
      play: 'Play', pause: 'Pause', slower: 'Slower', faster: 'Faster',
      speed: '{0} days per second',
      'view.oblique': 'Oblique', 'view.top': 'From above', 'view.side': 'Edge-on',
      'info.date': 'Date', 'info.subsolar': 'Sun overhead at', 'info.season': 'Northern hemisphere', 'info.arctic': 'Polar day',
      'info.scrub': 'Drag to pick a date',
      'season.spring': 'spring', 'season.summer': 'summer', 'season.autumn': 'autumn', 'season.winter': 'winter',
      'polar.north': 'north of {0}°N', 'polar.south': 'south of {0}°S', 'polar.none': 'none (equal day and night)',
      'mark.march': 'March equinox', 'mark.june': 'June solstice', 'mark.september': 'September equinox', 'mark.december': 'December solstice',
      'date.march': 'about 21 March', 'date.june': 'about 22 June', 'date.september': 'about 23 September', 'date.december': 'about 22 December',
      'facts.title': 'Key points',
      'fact.direction': 'Direction: west to east, anticlockwise seen from above the North Pole.',
      'fact.period': 'One orbit takes about 365 d 6 h 9 min (a sidereal year).',
      'fact.axis': 'The axis leans 66.5° to the orbit plane (obliquity 23°26′) and its north end always points near Polaris.',
      'fact.legend': 'On the Earth: white is the equator, yellow the tropics, blue the polar circles.',
      hint: 'Drag to turn the view · Space play/pause · +/− speed · arrow keys turn the view',
      'label.sun': 'Sun', 'label.polaris': 'to Polaris', 'label.direction': 'Direction of travel',
      latN: '{0}°N', latS: '{0}°S', lat0: '0° (equator)'
    }
  };

  function latText(lat) {
    var d = Math.abs(lat);
    if (d < 0.05) return app.t('lat0');
    return app.t(lat > 0 ? 'latN' : 'latS', d.toFixed(1));
  }

  function seasonKey(day) {
    if (day >= 80 && day < 173) return 'season.spring';
    if (day >= 173 && day < 266) return 'season.summer';
    if (day >= 266 && day < 356) return 'season.autumn';
    return 'season.winter';
  }

  var slider = document.getElementById('day');
  slider.addEventListener('input', function () {
    state.day = Number(slider.value);
    app.invalidate();
  });

  function updatePanel() {
    var decl = O.declination(state.day);
    document.getElementById('date').textContent = O.formatDate(state.day, app.lang);
    document.getElementById('day-out').textContent = O.formatDate(state.day, app.lang);
    document.getElementById('subsolar').textContent = latText(decl);
    document.getElementById('season').textContent = app.t(seasonKey(state.day));
    // Polar day reaches down to 90° minus the Sun's overhead latitude, in the hemisphere it lights.
    var edge = (90 - Math.abs(decl)).toFixed(1);
    var text = Math.abs(decl) < 0.05 ? app.t('polar.none') : app.t(decl > 0 ? 'polar.north' : 'polar.south', edge);
    document.getElementById('arctic').textContent = text;
    if (document.activeElement !== slider) slider.value = String(Math.round(state.day));
  }

  function drawEarth(ctx, cam, centre, radius, a, withLines) {
    var sun = V.norm(V.mul(centre, -1));
    var front = function (p) { return cam.toView(V.sub(p, centre))[2] > 0; };
    var north = V.add(centre, V.mul(AXIS, radius * 1.7)), south = V.add(centre, V.mul(AXIS, -radius * 1.7));
    O.strokeWorldPath(ctx, cam, [south, north], null, { colour: 'rgba(255,255,255,0.5)', width: 2 });
    window.Globe.draw(ctx, cam, centre, radius, FRAME, 0, sun, { continents: false, night: 0.3 }, a.dpr);
    var np = V.add(centre, V.mul(AXIS, radius)), sp = V.add(centre, V.mul(AXIS, -radius));
    if (front(np)) O.strokeWorldPath(ctx, cam, [np, north], null, { colour: '#ffffff', width: 3 });
    if (front(sp)) O.strokeWorldPath(ctx, cam, [sp, south], null, { colour: '#ffffff', width: 3 });
    var tip = cam.project(north), prev = cam.project(V.add(centre, V.mul(AXIS, radius * 1.4)));
    O.arrowHead(ctx, prev, tip, 12, '#ffffff');
    if (!withLines) return;
    [[0, 'rgba(255,255,255,0.9)'], [O.TILT, '#ffd166'], [-O.TILT, '#ffd166'], [90 - O.TILT, '#8ec5ff'], [-(90 - O.TILT), '#8ec5ff']].forEach(function (l) {
      var pts = [];
      for (var i = 0; i <= 72; i++) pts.push(window.Globe.surfacePoint(FRAME, 0, centre, radius * 1.01, l[0] * DEG, i / 72 * Math.PI * 2));
      O.strokeWorldPath(ctx, cam, pts, front, { colour: l[1], width: 2.5, backAlpha: 0 });
    });
    O.label(ctx, 'N', tip.x, tip.y - 14, { size: 20 });
  }

  function draw(ctx, w, h, a) {
    app = a;
    if (!FRAME) FRAME = window.Globe.earthFrame(AXIS);
    var cam = a.camera;
    var panelW = w > 760 ? Math.min(w * 0.38, 20 * parseFloat(getComputedStyle(document.documentElement).fontSize)) + 16 : 0;
    cam.cx = (w - panelW) / 2;
    cam.cy = h * 0.52;
    cam.scale = Math.min((w - panelW) * 0.072, h * 0.1);
    O.drawStars(ctx, w, h);

    // Orbit: its far half first, so the Sun covers it, and its near half after the Sun.
    var orbit = [];
    for (var i = 0; i <= 180; i++) orbit.push(positionOn(80 + i / 180 * 365));
    var behind = function (p) { return cam.toView(p)[2] < 0; };
    O.strokeWorldPath(ctx, cam, orbit, function (p) { return !behind(p); }, { colour: 'rgba(160, 196, 240, 0.8)', width: 2.5, backAlpha: 0.8 });

    var sunC = cam.project([0, 0, 0]);
    var sr = 0.85 * sunC.k;
    var g = ctx.createRadialGradient(sunC.x, sunC.y, sr * 0.2, sunC.x, sunC.y, sr * 2.2);
    g.addColorStop(0, '#fff6d5');
    g.addColorStop(0.4, '#ffc94d');
    g.addColorStop(0.48, 'rgba(255, 170, 40, 0.55)');
    g.addColorStop(1, 'rgba(255, 150, 30, 0)');
    ctx.fillStyle = g;
    ctx.beginPath(); ctx.arc(sunC.x, sunC.y, sr * 2.2, 0, Math.PI * 2); ctx.fill();
    O.label(ctx, a.t('label.sun'), sunC.x, sunC.y, { size: 22, colour: '#5a3300', halo: 0 });

    // Everything that sits on the orbit, drawn from the farthest to the nearest.
    var items = MARKS.map(function (m) { return { mark: m, pos: positionOn(m.day) }; });
    var earthPos = positionOn(state.day);
    items.push({ earth: true, pos: earthPos });
    items.forEach(function (it) { it.depth = cam.toView(it.pos)[2]; });
    items.sort(function (p, q) { return p.depth - q.depth; });
    items.forEach(function (it) {
      if (it.earth) {
        var sp = cam.project([0, 0, 0]), ep = cam.project(it.pos);
        ctx.save();
        ctx.setLineDash([8, 8]);
        ctx.strokeStyle = 'rgba(255, 214, 110, 0.8)';
        ctx.lineWidth = 2;
        ctx.beginPath(); ctx.moveTo(sp.x, sp.y); ctx.lineTo(ep.x, ep.y); ctx.stroke();
        ctx.restore();
        drawEarth(ctx, cam, it.pos, EARTH, a, true);
        return;
      }
      ctx.globalAlpha = 0.75;
      drawEarth(ctx, cam, it.pos, MARK_EARTH, a, false);
      ctx.globalAlpha = 1;
      // Labels go outside the orbit; the far ones above their Earth, the near ones below.
      var out = V.mul(V.norm(it.pos), ORBIT + 0.7);
      var lp = cam.project([out[0], it.depth < -0.5 ? 1.0 : -0.6, out[2]]);
      O.label(ctx, a.t(it.mark.key), lp.x, lp.y, { size: 22, colour: '#ffd166' });
      O.label(ctx, a.t(it.mark.date), lp.x, lp.y + 24, { size: 16, colour: '#dfe9f7', weight: '500' });
    });

    // Direction of travel, near the viewer's side of the orbit.
    var d0 = positionOn(118), d1 = positionOn(130);
    var a0 = cam.project(d0), a1 = cam.project(d1);
    O.arrowHead(ctx, a0, a1, 18, '#9fe870');
    var dl = cam.project(V.mul(positionOn(124), 0.78));
    O.label(ctx, a.t('label.direction'), dl.x, dl.y, { size: 18, colour: '#c9f5a8' });

    var tip = cam.project(V.add(earthPos, V.mul(AXIS, EARTH * 1.75)));
    O.label(ctx, '★ ' + a.t('label.polaris'), tip.x, tip.y - 40, { size: 18, colour: '#dfe9f7' });
    updatePanel();
  }

  app = new O.ModelApp({
    texts: texts,
    speeds: [1, 2, 5, 10, 20, 40],
    speedIndex: 3,
    formatSpeed: function (v, a) { return a.t('speed', v); },
    views: [
      { key: 'view.oblique', yaw: 0, pitch: 24 },
      { key: 'view.top', yaw: 0, pitch: 88 },
      { key: 'view.side', yaw: 0, pitch: 3 }
    ],
    cameraDistance: 16,
    step: function (days) {
      state.day += days;
      if (state.day >= 366) state.day -= 365;
    },
    draw: draw,
    onLang: function (a) { app = a; }
  });
})();
