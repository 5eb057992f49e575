// Shared helpers of the fake sites (the same file in every site folder):
// settings, events posted to the page server, small DOM builder.
(function () {
  'use strict';

  var SITE = document.documentElement.getAttribute('data-site') || 'site';
  var has = function (o, k) { return Object.prototype.hasOwnProperty.call(o, k); };

  function decode(s) {
    try { return decodeURIComponent(s); } catch (e) { return s; }
  }

  // Query parsing without the form rule '+' -> ' ': the pages must see
  // exactly what the address carries. The first occurrence of a name wins.
  function parseQuery(q) {
    var out = {};
    if (q.charAt(0) === '?' || q.charAt(0) === '#') q = q.slice(1);
    if (q.charAt(0) === '?') q = q.slice(1);
    if (!q) return out;
    q.split('&').forEach(function (part) {
      if (!part) return;
      var i = part.indexOf('=');
      var k = decode(i < 0 ? part : part.slice(0, i));
      var v = decode(i < 0 ? '' : part.slice(i + 1));
      if (!has(out, k)) out[k] = v;
    });
    return out;
  }

  // Synchronous requests: an event is stored before the page goes on, so a
  // test that reads /__events after the engine returned sees everything.
  function request(method, path, body) {
    try {
      var x = new XMLHttpRequest();
      x.open(method, path, false);
      if (body !== undefined) x.setRequestHeader('Content-Type', 'application/json');
      x.send(body === undefined ? null : JSON.stringify(body));
      if (x.status !== 200) return null;
      return JSON.parse(x.responseText);
    } catch (e) {
      return null;
    }
  }

  var query = parseQuery(location.search);
  var serverConfig = null;

  // Setting lookup: query parameter, then localStorage "cfg.NAME" (written
  // by /setup), then the page server's /__config, then the default.
  function cfg(name, def) {
    if (has(query, name)) return query[name];
    var stored = null;
    try { stored = localStorage.getItem('cfg.' + name); } catch (e) { stored = null; }
    if (stored !== null) return stored;
    if (serverConfig === null) {
      var got = request('GET', '/__config');
      serverConfig = (got && typeof got === 'object' && !Array.isArray(got)) ? got : {};
    }
    if (has(serverConfig, name) && serverConfig[name] !== null) return String(serverConfig[name]);
    return def;
  }

  function cfgInt(name, def) {
    var v = parseInt(cfg(name, String(def)), 10);
    return isNaN(v) ? def : v;
  }

  // A setting of /__config read afresh (cfg() reads the server once per page): true when set
  // to a true value; for pages that wait for the test to say "go on".
  function serverFlag(name) {
    var got = request('GET', '/__config');
    if (!got || typeof got !== 'object' || !has(got, name)) return false;
    var v = String(got[name]).toLowerCase();
    return v === '1' || v === 'true' || v === 'yes' || v === 'on';
  }

  function cfgBool(name) {
    var v = String(cfg(name, '0')).toLowerCase();
    return v === '1' || v === 'true' || v === 'yes' || v === 'on';
  }

  var local = [];
  window.__siteEvents = local;

  function post(kind, fields) {
    var ev = { site: SITE, kind: kind, t: Date.now(), url: location.href };
    if (fields) {
      for (var k in fields) if (has(fields, k) && !has(ev, k)) ev[k] = fields[k];
    }
    local.push(ev);
    request('POST', '/__events', ev);
    return ev;
  }

  // Number of the current attempt at opening `key` (1 for the first): counts
  // the "open" events already stored for it, then stores this one. Without
  // the page server's events a localStorage counter stands in.
  function attempt(key, fields) {
    var all = request('GET', '/__events');
    var n;
    if (Array.isArray(all)) {
      n = all.filter(function (e) {
        return e && e.site === SITE && e.kind === 'open' && e.key === key;
      }).length + 1;
    } else {
      var name = 'attempts.' + key;
      n = (parseInt(localStorage.getItem(name) || '0', 10) || 0) + 1;
      try { localStorage.setItem(name, String(n)); } catch (e) { /* ignore */ }
    }
    var extra = { key: key, attempt: n };
    if (fields) for (var f in fields) if (has(fields, f)) extra[f] = fields[f];
    post('open', extra);
    return n;
  }

  // Runs fn after ms milliseconds; at once (synchronously) for 0; never for
  // a negative delay.
  function later(ms, fn) {
    if (ms < 0) return null;
    if (ms === 0) { fn(); return null; }
    return setTimeout(fn, ms);
  }

  // h('div', {class: 'x', 'data-a': 'b', onclick: f}, child, 'text', ...)
  function h(tag, attrs) {
    var el = document.createElement(tag);
    if (attrs) {
      for (var k in attrs) {
        if (!has(attrs, k) || attrs[k] === null || attrs[k] === undefined || attrs[k] === false) continue;
        if (k.slice(0, 2) === 'on' && typeof attrs[k] === 'function') {
          el.addEventListener(k.slice(2), attrs[k]);
        } else {
          el.setAttribute(k, attrs[k] === true ? '' : String(attrs[k]));
        }
      }
    }
    for (var i = 2; i < arguments.length; i++) append(el, arguments[i]);
    return el;
  }

  function append(el, child) {
    if (child === null || child === undefined || child === false) return;
    if (Array.isArray(child)) { child.forEach(function (c) { append(el, c); }); return; }
    el.appendChild(typeof child === 'object' ? child : document.createTextNode(String(child)));
  }

  function digits(s) { return String(s || '').replace(/[^0-9]/g, ''); }

  // Variant key of a phone text: its last ten ASCII digits (all of them
  // when there are fewer), so "7900…", "+7900…" and full numbers agree.
  function phoneKey(s) { var d = digits(s); return d.length > 10 ? d.slice(-10) : d; }

  function loggedIn() {
    try { return localStorage.getItem('site.logged_in') === '1'; } catch (e) { return false; }
  }

  function setLoggedIn(on) {
    try {
      if (on) localStorage.setItem('site.logged_in', '1');
      else localStorage.removeItem('site.logged_in');
    } catch (e) { /* ignore */ }
  }

  // The /setup page: every query parameter becomes a stored setting (an
  // empty value removes it); clear=1 drops all settings and the login,
  // logout=1 drops the login, login=1 stores it.
  function setupPage() {
    var names = Object.keys(query);
    if (has(query, 'clear') && query.clear === '1') {
      var drop = [];
      for (var i = 0; i < localStorage.length; i++) drop.push(localStorage.key(i));
      drop.forEach(function (k) { localStorage.removeItem(k); });
    }
    names.forEach(function (k) {
      if (k === 'clear') return;
      if (k === 'logout') { if (query[k] === '1') setLoggedIn(false); return; }
      if (k === 'login') { if (query[k] === '1') setLoggedIn(true); return; }
      if (query[k] === '') localStorage.removeItem('cfg.' + k);
      else localStorage.setItem('cfg.' + k, query[k]);
    });
    var shown = { logged_in: loggedIn(), settings: {} };
    for (var j = 0; j < localStorage.length; j++) {
      var key = localStorage.key(j);
      if (key.slice(0, 4) === 'cfg.') shown.settings[key.slice(4)] = localStorage.getItem(key);
    }
    var pre = document.getElementById('cfg');
    if (pre) pre.textContent = JSON.stringify(shown, null, 2);
  }

  window.Kit = {
    site: SITE,
    query: query,
    parseQuery: parseQuery,
    cfg: cfg,
    cfgInt: cfgInt,
    serverFlag: serverFlag,
    cfgBool: cfgBool,
    post: post,
    attempt: attempt,
    later: later,
    h: h,
    digits: digits,
    phoneKey: phoneKey,
    loggedIn: loggedIn,
    setLoggedIn: setLoggedIn,
    setupPage: setupPage
  };
})();
