// Fake Max Web: "/" is the login page (QR form until logged in, the login
// kept in localStorage) and the main interface with the contact search.
// Typing a number and pressing Enter opens that contact's chat; what the
// chat does is chosen by the number typed.
(function () {
  'use strict';
  var K = window.Kit;
  var h = K.h;

  // Variant of a typed number, by its last ten digits. Any other number is "chat".
  var VARIANTS = {
    '9000000001': 'chat',
    '9000000002': 'reply',
    '9000000003': 'history',
    '9000000004': 'invalid',
    '9000000005': 'invalid_late',
    '9000000006': 'decoy',
    '9000000007': 'nobody',
    '9000000008': 'second',
    '9000000009': 'followup_blocked',
    '9000000010': 'send_aria',
    '9000000011': 'send_aria_lower',
    '9000000012': 'send_none',
    '9000000013': 'send_svg',
    '9000000014': 'send_hidden_icon'
  };

  var REPLYING = { reply: 1, history: 1, followup_blocked: 1 };

  function root() { return document.getElementById('root'); }

  function start() {
    if (K.loggedIn()) { showApp(); return; }
    root().replaceChildren(h('form', { class: 'auth--qr-code', onsubmit: function (e) { e.preventDefault(); } },
      h('h2', null, 'Вход в MAX'),
      h('div', { class: 'qr', 'aria-label': 'QR-код' }),
      h('p', null, 'Отсканируйте QR-код в приложении MAX')));
    K.later(K.cfgInt('login_delay_ms', 1500), function () {
      K.setLoggedIn(true);
      K.post('login', {});
      showApp();
    });
  }

  function showApp() {
    var results = h('div', { class: 'results' });
    var content = h('main', { class: 'content' }, h('div', { class: 'placeholder' }, 'Выберите чат'));
    var search = null;
    if (!K.cfgBool('no_search')) {
      search = h('input', { class: 'field', type: 'text', placeholder: 'Поиск', 'aria-label': 'Поиск' });
      search.addEventListener('input', function () { showResults(search.value, results); });
      search.addEventListener('keydown', function (e) {
        if (e.key === 'Enter') { e.preventDefault(); onEnter(search.value, content); }
      });
    }
    root().replaceChildren(h('div', { class: 'app app--mainActive' },
      h('nav', { class: 'navigation', 'aria-label': 'Папки и чаты' },
        search, results,
        h('ul', { class: 'folders' }, h('li', null, 'Все чаты'), h('li', null, 'Личные'), h('li', null, 'Каналы'))),
      content));
  }

  function showResults(value, results) {
    var key = K.phoneKey(value);
    results.replaceChildren();
    if (key.length < 10) return;
    if ((VARIANTS[key] || 'chat') === 'nobody') {
      results.appendChild(h('div', { class: 'nothing' }, 'Ничего не найдено'));
    } else {
      results.appendChild(h('div', { class: 'result', 'data-phone': key }, 'Контакт +' + K.digits(value)));
    }
  }

  function onEnter(value, content) {
    var key = K.phoneKey(value);
    var variant = VARIANTS[key] || 'chat';
    K.post('search', { query: value, key: key, variant: variant });
    if (key.length < 10) return;
    var n = K.attempt(key, { query: value, variant: variant });
    var ctx = { query: value, key: key, variant: variant };

    if (variant === 'nobody') return;
    if (variant === 'invalid' || variant === 'invalid_late') {
      K.later(variant === 'invalid' ? 0 : K.cfgInt('ok_delay_ms', 2500), function () {
        var box = h('div', { class: 'overlay' },
          h('div', { class: 'popup', role: 'dialog' },
            h('div', { class: 'popup__text' }, 'Не удалось найти пользователя с этим номером'),
            h('div', { class: 'popup__buttons' },
              h('button', {
                type: 'button', class: 'popup__button',
                onclick: function () { box.remove(); K.post('ok_click', { key: key, variant: variant }); }
              }, 'OK'))));
        document.body.appendChild(box);
      });
      return;
    }
    if (variant === 'decoy') {
      document.body.appendChild(h('div', { class: 'overlay' },
        h('div', { class: 'popup', role: 'dialog' },
          h('div', { class: 'popup__text' }, 'Пригласить контакт в MAX?'),
          h('div', { class: 'popup__buttons' },
            h('button', { type: 'button', onclick: function () { K.post('decoy_click', { key: key, which: 'cancel' }); } }, 'Отмена'),
            h('button', { type: 'button', onclick: function () { K.post('decoy_click', { key: key, which: 'cyrillic' }); } }, 'ОК')))));
      return;
    }
    if (variant === 'second' && n < 2) {
      content.replaceChildren(h('div', { class: 'loading' }, 'Загрузка…'));
      return;
    }
    K.later(K.cfgInt('open_delay_ms', 0), function () {
      content.replaceChildren(buildChat(ctx));
    });
  }

  function bubble(dir, text) {
    return h('div', { class: dir === 'in' ? 'message message--in' : 'bubble bubble--out' },
      h('span', { class: 'text' }, text));
  }

  // An HTML-namespace <use href="#icon_send"> (what the engine's XPath
  // finds); an <svg><use> would not be matched by //use in an HTML page.
  function htmlUseIcon() {
    var use = document.createElement('use');
    use.setAttribute('href', '#icon_send');
    use.setAttribute('class', 'icon');
    return use;
  }

  function svgUseIcon() {
    var ns = 'http://www.w3.org/2000/svg';
    var svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('viewBox', '0 0 24 24');
    var use = document.createElementNS(ns, 'use');
    use.setAttribute('href', '#icon_send');
    svg.appendChild(use);
    return svg;
  }

  function buildChat(ctx) {
    var variant = ctx.variant;
    var history = h('div', { class: 'history' });
    if (variant === 'history') {
      history.appendChild(bubble('in', 'Старое сообщение 1'));
      history.appendChild(bubble('in', 'Старое сообщение 2'));
    }
    var editor = h('div', {
      class: 'composer__input', contenteditable: 'true', 'data-lexical-editor': 'true',
      role: 'textbox', 'aria-label': 'Сообщение', spellcheck: 'true'
    });
    var st = { sentOnce: false };
    var reply = !!REPLYING[variant] || K.cfgBool('reply_all');

    var doSend = function (via) {
      var text = editor.textContent;
      if (!text.trim()) {
        K.post('send_empty', { key: ctx.key, variant: variant, via: via });
        return;
      }
      K.post('sent', { phone: ctx.key, key: ctx.key, query: ctx.query, variant: variant, text: text, via: via });
      history.appendChild(bubble('out', text));
      editor.textContent = '';
      if (st.sentOnce) return;
      st.sentOnce = true;
      if (!reply) return;
      K.later(K.cfgInt('reply_delay_ms', 2000), function () {
        var replyText = K.cfg('reply_text', 'Добрый день! Расскажите подробнее.');
        history.appendChild(bubble('in', replyText));
        K.post('incoming', { key: ctx.key, variant: variant, text: replyText });
        if (variant === 'followup_blocked') {
          composer.replaceWith(h('div', { class: 'blocked' }, 'Пользователь ограничил круг лиц, которые могут ему писать.'));
        }
      });
    };

    var controls = [];
    var sendButton = function (attrs, via, icon) {
      attrs.type = 'button';
      attrs.class = 'composer__send';
      attrs.onclick = function () { doSend(via); };
      return h('button', attrs, icon);
    };
    if (variant === 'send_aria') {
      controls.push(sendButton({ 'aria-label': 'Отправить' }, 'aria', '➤'));
    } else if (variant === 'send_aria_lower') {
      controls.push(sendButton({ 'aria-label': 'отправить сообщение' }, 'aria_lower', '➤'));
    } else if (variant === 'send_none') {
      controls.push(h('button', { type: 'button', class: 'emoji', onclick: function () { K.post('wrong_button', { key: ctx.key, name: 'emoji' }); } }, '☺'));
    } else if (variant === 'send_svg') {
      controls.push(sendButton({ 'aria-label': 'Отправить' }, 'svg_aria', svgUseIcon()));
    } else if (variant === 'send_hidden_icon') {
      controls.push(sendButton({ style: 'display:none' }, 'hidden_icon', htmlUseIcon()));
      controls.push(sendButton({ 'aria-label': 'Отправить' }, 'aria', '➤'));
    } else {
      controls.push(sendButton({}, 'icon', htmlUseIcon()));
    }
    var composer = h('div', { class: 'composer' }, editor, controls);
    return h('section', { class: 'chat', 'data-peer': ctx.key },
      h('div', { class: 'chat__header' }, '+' + K.digits(ctx.query)),
      history, composer);
  }

  window.MAX = { start: start, VARIANTS: VARIANTS };
})();
