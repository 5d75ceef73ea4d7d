/* The self-check at the end: questions come from data/quiz.json, each answer is
   marked at once with a short explanation, and the score follows along. */
(function (ns) {
  'use strict';

  function Quiz(listEl, scoreEl, summaryEl, resetEl) {
    this.listEl = listEl;
    this.scoreEl = scoreEl;
    this.summaryEl = summaryEl;
    this.resetEl = resetEl;
    this.questions = [];
    this.answers = [];
    this.failed = false;
    this.maps = {};
    var self = this;
    resetEl.addEventListener('click', function () { self.reset(); });
    ns.i18n.onChange(function () { self.render(); });
  }

  Quiz.prototype.load = function (url) {
    var self = this;
    this.url = url;
    return fetch(url, { cache: 'no-cache' })
      .then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.json();
      })
      .then(function (data) {
        self.questions = Array.isArray(data.questions) ? data.questions : [];
        self.answers = self.questions.map(function () { return null; });
        self.render();
      })
      .catch(function () {
        self.failed = true;
        self.render();
      });
  };

  Quiz.prototype.reset = function () {
    // After a failed load the same button tries again instead.
    if (this.failed) {
      this.failed = false;
      this.load(this.url);
      return;
    }
    this.answers = this.questions.map(function () { return null; });
    this.render();
    var first = this.listEl.querySelector('button');
    if (first) first.focus();
  };

  Quiz.prototype.choose = function (qi, oi) {
    if (this.answers[qi] !== null) return;
    this.answers[qi] = oi;
    this.render();
    // Keep the keyboard where it was: on the button just chosen.
    var again = this.listEl.querySelector('[data-q="' + qi + '"][data-o="' + oi + '"]');
    if (again) again.focus();
  };

  Quiz.prototype.render = function () {
    var t = ns.i18n.t, pick = ns.i18n.pick, self = this;
    var list = this.listEl;
    list.textContent = '';
    this.resetEl.textContent = t('quiz.reset');
    if (this.failed) {
      this.resetEl.textContent = t('quiz.retry');
      this.scoreEl.textContent = t('quiz.loadFailed');
      this.summaryEl.textContent = '';
      return;
    }
    var right = 0, answered = 0;
    this.questions.forEach(function (q, qi) {
      var chosen = self.answers[qi];
      var li = document.createElement('li');
      li.className = 'quiz-item' + (q.map ? ' with-map' : '');
      var body = document.createElement('div');
      body.className = 'quiz-body';
      var title = document.createElement('p');
      title.className = 'quiz-question';
      title.textContent = pick(q.q);
      body.appendChild(title);
      var options = document.createElement('div');
      options.className = 'quiz-options';
      options.setAttribute('role', 'group');
      options.setAttribute('aria-label', t('quiz.question', qi + 1));
      q.options.forEach(function (o, oi) {
        var b = document.createElement('button');
        b.type = 'button';
        b.className = 'quiz-option';
        b.setAttribute('data-q', qi);
        b.setAttribute('data-o', oi);
        b.textContent = String.fromCharCode(65 + oi) + '. ' + pick(o);
        if (chosen !== null) {
          b.disabled = true;
          if (oi === q.answer) b.classList.add('correct');
          else if (oi === chosen) b.classList.add('wrong');
        }
        b.addEventListener('click', function () { self.choose(qi, oi); });
        options.appendChild(b);
      });
      body.appendChild(options);
      if (chosen !== null) {
        answered++;
        if (chosen === q.answer) right++;
        var fb = document.createElement('p');
        fb.className = 'quiz-feedback ' + (chosen === q.answer ? 'ok' : 'bad');
        // Chinese sentences run on without a space; English ones need one.
        var gap = ns.i18n.lang === 'en' ? ' ' : '';
        fb.textContent = (chosen === q.answer ? t('quiz.right') : t('quiz.wrong')) + gap + pick(q.explain);
        body.appendChild(fb);
      }
      li.appendChild(body);
      if (q.map) {
        // Maps depend on nothing that changes, so each is drawn once and reused.
        if (!self.maps[qi]) {
          self.maps[qi] = ns.svgEl('svg', { 'class': 'quiz-map', role: 'img' });
          new ns.MapView(self.maps[qi], ns.turnedTerrain(q.map.terrain, q.map.turn || 0), { tint: false, bare: true });
        }
        li.appendChild(self.maps[qi]);
      }
      list.appendChild(li);
    });
    var total = this.questions.length;
    this.scoreEl.textContent = t('quiz.score', right, total);
    if (total > 0 && answered === total) {
      var verdict = right === total ? t('quiz.perfect') : (right * 2 >= total ? t('quiz.good') : t('quiz.again'));
      this.summaryEl.textContent = t('quiz.done', right, total) + (ns.i18n.lang === 'en' ? ' ' : '') + verdict;
    } else {
      this.summaryEl.textContent = '';
    }
  };

  ns.Quiz = Quiz;
})(window.Contour = window.Contour || {});
