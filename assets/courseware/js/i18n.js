/* Language of the lesson: the reader's preferred language (the launcher sets it to
   its interface language), else Chinese. The button switches it; that choice is
   kept for the session so that a reload (or the launcher's refresh) keeps it.
   Prose lives in the page as paired .zh/.en elements; this table holds only
   the short texts that scripts write. */
(function (ns) {
  'use strict';

  var STORAGE_KEY = 'contour-course.lang';

  var TEXTS = {
    'zh-CN': {
      'tag.gentle': '缓坡：线稀',
      'tag.steep': '陡坡：线密',
      'mark.saddle': '鞍部',
      'mark.cliff': '陡崖',
      'legend.crest': '山脊线',
      'legend.stream': '河流（谷底）',
      'legend.cliff': '陡崖符号',
      'legend.section': '剖面线',
      'lab.tint': '分层设色',
      'lab.reset': '重置剖面线',
      'lab.block': '立体图',
      'lab.blockLabel': '地形立体图：拖动可旋转',
      'lab.interval': '等高距',
      'lab.mapLabel': '等高线地形图：在图上拖动画出剖面线',
      'lab.profileLabel': '沿剖面线的地形剖面图',
      'readout.length': 'A→B 长 {0} m',
      'readout.here': '指针处海拔 ≈ {0} m',
      'readout.hint': '在地图上拖动画一条新剖面线，或拖动端点 A、B',
      'profile.distance': '距离 / m',
      'profile.height': '海拔 / m',
      'profile.exaggeration': '垂直夸大约 {0} 倍',
      'profile.at': '距 A {0} m，海拔 {1} m',
      'handle.a': '剖面端点 A（方向键移动）',
      'handle.b': '剖面端点 B（方向键移动）',
      'north': '北',
      'scale': '{0} m',
      'quiz.score': '得分：{0} / {1}',
      'quiz.done': '全部完成！得分 {0} / {1}。',
      'quiz.perfect': '全部正确，判读得很准确！',
      'quiz.good': '不错！回看答错的题目，再对照地图想一想。',
      'quiz.again': '再复习一下上面的五种地貌，然后重新做一遍。',
      'quiz.right': '回答正确。',
      'quiz.wrong': '不对。',
      'quiz.reset': '重新作答',
      'quiz.loadFailed': '题目未能载入。',
      'quiz.retry': '重新载入',
      'quiz.question': '第 {0} 题',
      'lang.button': 'English',
      'lang.buttonTitle': 'Switch to English'
    },
    en: {
      'tag.gentle': 'Gentle: lines apart',
      'tag.steep': 'Steep: lines close',
      'mark.saddle': 'Saddle',
      'mark.cliff': 'Cliff',
      'legend.crest': 'Ridge line',
      'legend.stream': 'Stream (valley floor)',
      'legend.cliff': 'Cliff symbol',
      'legend.section': 'Section line',
      'lab.tint': 'Colour layers',
      'lab.reset': 'Reset section',
      'lab.block': '3D view',
      'lab.blockLabel': 'Terrain in 3D: drag to turn it',
      'lab.interval': 'Interval',
      'lab.mapLabel': 'Contour map: drag across it to draw a section line',
      'lab.profileLabel': 'Cross-section along the section line',
      'readout.length': 'A→B is {0} m long',
      'readout.here': 'Height under pointer ≈ {0} m',
      'readout.hint': 'Drag on the map to draw a new section line, or drag the ends A and B',
      'profile.distance': 'Distance / m',
      'profile.height': 'Height / m',
      'profile.exaggeration': 'Vertical exaggeration ≈ ×{0}',
      'profile.at': '{0} m from A, height {1} m',
      'handle.a': 'Section end A (arrow keys move it)',
      'handle.b': 'Section end B (arrow keys move it)',
      'north': 'N',
      'scale': '{0} m',
      'quiz.score': 'Score: {0} / {1}',
      'quiz.done': 'All done! Score {0} / {1}.',
      'quiz.perfect': 'All correct: well read!',
      'quiz.good': 'Good! Look again at the ones you missed and compare with the maps.',
      'quiz.again': 'Review the five landforms above, then try again.',
      'quiz.right': 'Correct.',
      'quiz.wrong': 'Not quite.',
      'quiz.reset': 'Start again',
      'quiz.loadFailed': 'The questions could not be loaded.',
      'quiz.retry': 'Load again',
      'quiz.question': 'Question {0}',
      'lang.button': '中文',
      'lang.buttonTitle': '切换到中文'
    }
  };

  var listeners = [];

  function readStored() {
    try { return window.sessionStorage.getItem(STORAGE_KEY); } catch (e) { return null; }
  }
  function store(lang) {
    // Storage can be switched off; the switch still works for this visit.
    try { window.sessionStorage.setItem(STORAGE_KEY, lang); } catch (e) { /* not kept */ }
  }

  // A "lang" query parameter (zh-CN or en) wins over the stored choice, so a host that
  // knows its interface language can open the course in it.
  function readQuery() {
    var m = /[?&]lang=([^&#]*)/.exec(window.location.search);
    if (!m) return null;
    return decodeURIComponent(m[1]).toLowerCase().indexOf('en') === 0 ? 'en' : 'zh-CN';
  }

  // The reader's preferred language, which the launcher sets to its interface
  // language: the course opens in it, so it follows the launcher without a change
  // of address.
  function readPreferred() {
    var langs = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language];
    var first = String(langs[0] || '').toLowerCase();
    if (first.indexOf('en') === 0) return 'en';
    if (first.indexOf('zh') === 0) return 'zh-CN';
    return null;
  }

  function storedChoice() {
    var stored = readStored();
    return stored === 'en' || stored === 'zh-CN' ? stored : null;
  }

  var current = readQuery() || storedChoice() || readPreferred() || 'zh-CN';

  function t(key) {
    var text = TEXTS[current][key];
    if (text === undefined) text = TEXTS['zh-CN'][key] || key;
    for (var i = 1; i < arguments.length; i++) text = text.split('{' + (i - 1) + '}').join(String(arguments[i]));
    return text;
  }

  // The document title stays Chinese in both languages: it names the course the same
  // way the launcher's toolbar does.
  function apply() {
    document.documentElement.lang = current;
  }

  function set(lang) {
    var next = lang === 'en' ? 'en' : 'zh-CN';
    if (next === current) return;
    current = next;
    store(current);
    apply();
    listeners.forEach(function (fn) { fn(current); });
  }

  ns.i18n = {
    t: t,
    get lang() { return current; },
    set: set,
    toggle: function () { set(current === 'en' ? 'zh-CN' : 'en'); },
    onChange: function (fn) { listeners.push(fn); },
    apply: apply,
    // Picks the text for the current language from a {zh, en} pair.
    pick: function (pair) { return pair ? (current === 'en' ? pair.en : pair.zh) : ''; }
  };
})(window.Contour = window.Contour || {});
