/* Page wiring: the lesson tabs, the language button, and the exercises, which are
   built the first time their tab is shown so the start page appears at once. */
(function (ns) {
  'use strict';

  var i18n = ns.i18n;
  var tabs = Array.prototype.slice.call(document.querySelectorAll('[role="tab"]'));
  var panels = tabs.map(function (tab) { return document.getElementById(tab.getAttribute('aria-controls')); });
  var built = {};
  var quiz = null;
  var current = -1;

  function buildPanel(panel) {
    if (built[panel.id]) return;
    built[panel.id] = true;
    Array.prototype.forEach.call(panel.querySelectorAll('.lab[data-terrain]'), function (root) {
      var terrain = ns.terrains[root.getAttribute('data-terrain')];
      var intervals = root.getAttribute('data-intervals');
      new ns.ContourLab(root, terrain, {
        intervals: intervals ? intervals.split(',').map(Number) : null
      });
    });
    if (panel.id === 'quiz') {
      quiz = new ns.Quiz(document.getElementById('quiz-list'), document.getElementById('quiz-score'),
        document.getElementById('quiz-summary'), document.getElementById('quiz-reset'));
      quiz.load('data/quiz.json');
    }
  }

  function show(index, focusTab) {
    index = Math.max(0, Math.min(tabs.length - 1, index));
    if (index === current) return;
    current = index;
    tabs.forEach(function (tab, i) {
      var on = i === index;
      tab.setAttribute('aria-selected', on ? 'true' : 'false');
      tab.tabIndex = on ? 0 : -1;
      panels[i].hidden = !on;
    });
    buildPanel(panels[index]);
    if (focusTab) tabs[index].focus();
    document.getElementById('prev-panel').disabled = index === 0;
    document.getElementById('next-panel').disabled = index === tabs.length - 1;
    // "#/name" rather than "#name": a fragment naming an element would make the
    // browser jump to it once loading finishes, hiding the tabs.
    if (history.replaceState) history.replaceState(null, '', '#/' + panels[index].id);
    window.scrollTo(0, 0);
  }

  tabs.forEach(function (tab, i) {
    tab.addEventListener('click', function () { show(i, false); });
    tab.addEventListener('keydown', function (e) {
      if (e.key === 'ArrowRight') { show(current + 1, true); e.preventDefault(); }
      else if (e.key === 'ArrowLeft') { show(current - 1, true); e.preventDefault(); }
      else if (e.key === 'Home') { show(0, true); e.preventDefault(); }
      else if (e.key === 'End') { show(tabs.length - 1, true); e.preventDefault(); }
    });
  });
  document.getElementById('prev-panel').addEventListener('click', function () { show(current - 1, false); });
  document.getElementById('next-panel').addEventListener('click', function () { show(current + 1, false); });

  // Page Up / Page Down step through the lesson, as a presenter's clicker sends them.
  document.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === 'PageDown') { show(current + 1, false); e.preventDefault(); }
    else if (e.key === 'PageUp') { show(current - 1, false); e.preventDefault(); }
  });

  var langButton = document.getElementById('lang-toggle');
  function labelLangButton() {
    langButton.textContent = i18n.t('lang.button');
    langButton.title = i18n.t('lang.buttonTitle');
  }
  langButton.addEventListener('click', function () { i18n.toggle(); });
  i18n.onChange(labelLangButton);

  i18n.apply();
  labelLangButton();
  var start = panels.findIndex(function (p) { return '#/' + p.id === location.hash; });
  show(start < 0 ? 0 : start, false);
})(window.Contour = window.Contour || {});
