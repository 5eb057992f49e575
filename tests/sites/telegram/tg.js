// Fake Telegram Web: "/k/" is one document. Logged in (kept in
// localStorage) it shows the chat list; the hash "#?tgaddr=<resolve link>"
// selects the chat. A change of the hash alone is no new page load: the
// document re-renders on "hashchange", and until the new chat is rendered
// the previous chat (its editor and send button) stays in the page.
(function () {
  'use strict';
  var K = window.Kit;
  var h = K.h;

  // Variants of user names (compared in lower case) and of phone numbers
  // (by their last ten digits). Any other name or number is "chat".
  var NAMES = {
    chat_user: 'chat',
    reply_user: 'reply',
    history_user: 'history',
    ghost_user: 'notfound',
    caps_ghost: 'notfound_caps',
    late_ghost: 'notfound_late',
    toast_en_user: 'notfound_en',
    popup_user: 'popup_notice',
    errmsg_user: 'error_notice',
    noisy_user: 'noise',
    silent_user: 'silent',
    shy_user: 'second',
    fragile_user: 'followup_blocked',
    both_user: 'both',
    altbtn_user: 'send_alt',
    enter_user: 'send_enter'
  };
  var PHONES = {
    '9000000001': 'chat',
    '9000000002': 'reply',
    '9000000003': 'history',
    '9000000004': 'notfound',
    '9000000005': 'notfound_late',
    '9000000006': 'noise',
    '9000000007': 'silent',
    '9000000008': 'second',
    '9000000009': 'followup_blocked'
  };
  var REPLYING = { reply: 1, history: 1, followup_blocked: 1 };
  var CHATS = { chat: 1, reply: 1, history: 1, followup_blocked: 1, both: 1, send_alt: 1, send_enter: 1 };

  var pending = null;   // timer of the render in progress
  var center = null;    // #column-center

  function root() { return document.getElementById('root'); }

  // The chat the address asks for, or null. {peer, key, variant, link}
  function target() {
    var hq = K.parseQuery(location.hash);
    if (!Object.prototype.hasOwnProperty.call(hq, 'tgaddr')) return null;
    var link = hq.tgaddr;
    var m = /^tg:\/\/resolve\?(.*)$/.exec(link);
    var p = m ? K.parseQuery(m[1]) : {};
    if (Object.prototype.hasOwnProperty.call(p, 'domain')) {
      var name = p.domain.toLowerCase();
      return { peer: '@' + name, key: '@' + name, variant: NAMES[name] || 'chat', link: link };
    }
    if (Object.prototype.hasOwnProperty.call(p, 'phone')) {
      var key = K.phoneKey(p.phone);
      return { peer: '+' + K.digits(p.phone), key: key, variant: PHONES[key] || 'chat', link: link };
    }
    return { peer: '', key: '', variant: 'bad_link', link: link };
  }

  function start() {
    if (K.loggedIn()) { showMain(); route('load'); return; }
    root().replaceChildren(h('div', { id: 'auth-pages' },
      h('h4', null, 'Log in to Telegram by QR Code'),
      h('div', { class: 'qr', 'aria-label': 'QR code' }),
      h('ol', null, h('li', null, 'Open Telegram on your phone'), h('li', null, 'Scan this QR code'))));
    K.later(K.cfgInt('login_delay_ms', 1500), function () {
      K.setLoggedIn(true);
      K.post('login', {});
      showMain();
      route('load');
    });
  }

  function showMain() {
    center = h('div', { id: 'column-center' }, placeholder());
    root().replaceChildren(h('div', { id: 'page-chats' },
      h('div', { id: 'column-left' },
        h('div', { class: 'sidebar-header' }, h('input', { class: 'input-search-input', type: 'text', placeholder: 'Search' })),
        h('div', { id: 'folders-container' },
          h('div', { class: 'chatlist-container' },
            h('ul', { class: 'chatlist' },
              h('li', { class: 'chatlist-chat' }, 'Saved Messages'),
              h('li', { class: 'chatlist-chat' }, 'Telegram'))))),
      center));
    window.addEventListener('hashchange', function () { route('hashchange'); });
  }

  function placeholder() {
    return h('div', { class: 'chat-placeholder' }, 'Select a chat to start messaging');
  }

  function route(via) {
    var t = target();
    if (!t) return;
    if (pending !== null) { clearTimeout(pending); pending = null; }
    var n = K.attempt(t.key, { peer: t.peer, variant: t.variant, link: t.link, hash: location.hash, via: via });
    // Leaving an open chat takes switch_ms; opening one from the list, resolve_ms.
    var leaving = via === 'hashchange' && center && center.querySelector('.chat');
    var delay = leaving ? K.cfgInt('switch_ms', 2500) : K.cfgInt('resolve_ms', 300);
    var run = function () { pending = null; render(t, n); };
    if (delay < 0) return;
    if (delay === 0) run(); else pending = setTimeout(run, delay);
  }

  function notice(kind, text) {
    if (kind === 'toast') {
      var toast = h('div', { class: 'toast' }, text);
      document.body.appendChild(toast);
      var life = K.cfgInt('toast_ms', 4000);
      if (life > 0) setTimeout(function () { toast.remove(); }, life);
    } else if (kind === 'popup') {
      var popup = h('div', { class: 'popup' },
        h('div', { class: 'popup-container' },
          h('div', { class: 'popup-description' }, text),
          h('div', { class: 'popup-buttons' },
            h('button', { type: 'button', class: 'btn', onclick: function () { popup.remove(); } }, 'OK'))));
      document.body.appendChild(popup);
    } else {
      center.replaceChildren(h('div', { class: 'error-message' }, text));
    }
  }

  function render(t, n) {
    var v = t.variant;
    var keep = K.cfgBool('keep_chat_on_error');
    if (v === 'second') v = n < 2 ? 'silent' : 'chat';
    if (CHATS[v]) {
      center.replaceChildren(buildChat(t, v));
      K.post('chat_shown', { peer: t.peer, key: t.key, variant: t.variant });
      if (v === 'both') notice('toast', 'Пользователь не найден');
      return;
    }
    if (!keep) center.replaceChildren(placeholder());
    if (v === 'notfound') notice('toast', 'Пользователь не найден');
    else if (v === 'notfound_caps') notice('toast', 'ПОЛЬЗОВАТЕЛЬ НЕ НАЙДЕН');
    else if (v === 'notfound_en') notice('toast', 'Username not found');
    else if (v === 'notfound_late') K.later(K.cfgInt('ok_delay_ms', 2500), function () { notice('toast', 'Пользователь не найден'); });
    else if (v === 'popup_notice') notice('popup', 'Sorry, this username does not exist.');
    else if (v === 'error_notice') notice('error', 'No Telegram account with this phone number.');
    else if (v === 'noise') notice('toast', 'Соединение восстановлено');
    else if (v === 'bad_link') notice('toast', 'Invalid link');
    // "silent": nothing at all
  }

  function bubble(dir, text) {
    return h('div', { class: 'bubble ' + (dir === 'in' ? 'is-in' : 'is-out') },
      h('div', { class: 'message' }, text));
  }

  function buildChat(t, v) {
    var inner = h('div', { class: 'bubbles-inner' });
    if (v === 'history') {
      inner.appendChild(bubble('in', 'Старое сообщение 1'));
      inner.appendChild(bubble('in', 'Старое сообщение 2'));
    }
    var editor = h('div', { class: 'input-message-input', contenteditable: 'true', dir: 'auto', 'data-peer': t.peer });
    var st = { sentOnce: false };
    var reply = !!REPLYING[v] || K.cfgBool('reply_all');

    var doSend = function (via) {
      var text = editor.textContent;
      var now = target();
      var fields = {
        peer: t.peer, key: t.key, variant: t.variant, text: text, via: via,
        hash_peer: now ? now.peer : '', wrong_chat: !now || now.peer !== t.peer
      };
      if (!text.trim()) { K.post('send_empty', fields); return; }
      K.post('sent', fields);
      inner.appendChild(bubble('out', text));
      editor.textContent = '';
      if (st.sentOnce) return;
      st.sentOnce = true;
      if (!reply) return;
      K.later(K.cfgInt('reply_delay_ms', 2000), function () {
        var replyText = K.cfg('reply_text', 'Привет! Да, актуально.');
        if (!chat.isConnected) return;
        inner.appendChild(bubble('in', replyText));
        K.post('incoming', { peer: t.peer, key: t.key, variant: t.variant, text: replyText });
        if (v === 'followup_blocked') {
          input.replaceWith(h('div', { class: 'blocked' }, 'You can’t write to this chat.'));
        }
      });
    };

    editor.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && !e.shiftKey) { e.preventDefault(); doSend('enter'); }
    });
    var sendCtl = null;
    if (v === 'send_alt') {
      sendCtl = h('div', { class: 'btn-send-container' },
        h('button', { type: 'button', class: 'btn-icon', 'aria-label': 'Send', onclick: function () { doSend('alt_button'); } }, '➤'));
    } else if (v !== 'send_enter') {
      sendCtl = h('div', { class: 'btn-send-container' },
        h('button', { type: 'button', class: 'btn-icon btn-send', 'aria-label': 'Send', onclick: function () { doSend('button'); } }, '➤'));
    }
    var input = h('div', { class: 'chat-input' },
      h('div', { class: 'input-message-container' }, editor), sendCtl);
    var chat = h('div', { class: 'chat', 'data-peer': t.peer },
      h('div', { class: 'sidebar-header topbar' }, h('div', { class: 'peer-title' }, t.peer)),
      h('div', { class: 'bubbles' }, inner),
      input);
    return chat;
  }

  window.TG = { start: start, NAMES: NAMES, PHONES: PHONES };
})();
