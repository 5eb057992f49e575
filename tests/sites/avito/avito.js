// Fake Avito category page: "/catalog?p=N&…" (also "/?p=N&…") renders the
// cards of page N from a layout, shows the login marker after a delay (the
// login kept in localStorage), shows the write button of a card only while
// the pointer is over it, and opens one global message window per card.
(function () {
  'use strict';
  var K = window.Kit;
  var h = K.h;

  // Pages are separated by ";", cards by ","; a card is "kind" or
  // "kind:seller" (the seller link is "/user/<seller>", or "/brands/<seller>"
  // for the kind "brand"; by default "seller_<page>_<index>").
  var DEFAULT_LAYOUT = [
    'ok:alice,brand:Mebel_Plus/,noseller,nolinks',
    'ok:alice,ok:known_seller,nobtn,nobox',
    'outbtn:bob,btn2:carol,btn3:dave,covered:erin,enter:frank'
  ].join(';');

  var KINDS = {
    ok: 1, brand: 1, noseller: 1, nolinks: 1, nobtn: 1, nobox: 1, enter: 1,
    outbtn: 1, btn2: 1, btn3: 1, covered: 1, slowbtn: 1, slowbox: 1, shown: 1
  };

  var page = 1;
  var chatWindow = null;
  var floating = null;

  function layoutPages() {
    var layout = K.cfg('layout', null);
    if (layout === null && K.cfg('pages', null) !== null) {
      var pages = Math.max(0, K.cfgInt('pages', 0));
      var per = Math.max(0, K.cfgInt('per_page', 2));
      var out = [];
      for (var p = 1; p <= pages; p++) {
        var cards = [];
        for (var i = 1; i <= per; i++) cards.push('ok');
        out.push(cards.join(','));
      }
      layout = out.join(';');
    }
    if (layout === null) layout = DEFAULT_LAYOUT;
    return layout.split(';');
  }

  function cardsOf(p) {
    var pages = layoutPages();
    var text = pages[p - 1];
    if (!text) return [];
    return text.split(',').filter(function (t) { return t !== ''; }).map(function (token, index) {
      var i = token.indexOf(':');
      var kind = i < 0 ? token : token.slice(0, i);
      var seller = i < 0 ? 'seller_' + p + '_' + (index + 1) : token.slice(i + 1);
      if (!KINDS[kind]) kind = 'ok';
      var id = 'item_' + p + '_' + (index + 1);
      return {
        kind: kind,
        id: id,
        index: index + 1,
        listing: kind === 'nolinks' ? null : '/moskva/divany/' + id,
        seller: (kind === 'nolinks' || kind === 'noseller') ? null
          : (kind === 'brand' ? '/brands/' : '/user/') + seller,
        sellerName: seller
      };
    });
  }

  function pageUrl(p) {
    var parts = location.search.replace(/^\?/, '').split('&').filter(function (s) {
      return s !== '' && s.slice(0, 2) !== 'p=';
    });
    parts.push('p=' + p);
    return location.pathname + '?' + parts.join('&');
  }

  function start() {
    var p = parseInt(K.query.p || '1', 10);
    page = p >= 1 ? p : 1;
    var header = h('div', { class: 'header' }, h('div', { class: 'logo' }, 'Авито'));
    var account = h('div', { class: 'account' });
    header.appendChild(account);
    var showUser = function () {
      account.replaceChildren(h('div', { 'data-marker': 'header/user-menu', class: 'user-menu' }, 'Иван'));
    };
    if (K.loggedIn()) {
      showUser();
    } else {
      account.replaceChildren(h('button', { type: 'button', 'data-marker': 'header/login-button', class: 'login-button' }, 'Вход и регистрация'));
      K.later(K.cfgInt('login_delay_ms', 1500), function () {
        K.setLoggedIn(true);
        K.post('login', {});
        showUser();
      });
    }

    var serp = h('div', { class: 'serp', 'data-marker': 'catalog-serp' });
    var content = h('div', { class: 'content' }, h('h1', null, 'Диваны — страница ' + page), serp);
    document.getElementById('root').replaceChildren(header, content);

    var cards = cardsOf(page);
    var walls = String(K.cfg('firewall', '')).split(',');
    if (walls.indexOf(String(page)) >= 0) {
      var wall = h('div', { class: 'firewall-container' },
        h('h2', null, 'Доступ ограничен: проблема с IP'),
        h('p', null, 'Подтвердите, что вы не робот.'));
      serp.appendChild(wall);
      K.post('page', { p: page, cards: cards.length, firewall: true });
      var cleared = false;
      var clear = function () {
        if (cleared) return;
        cleared = true;
        wall.remove();
        K.post('firewall_cleared', { p: page });
        renderCards(serp, content, cards);
      };
      K.later(K.cfgInt('firewall_clear_ms', -1), clear);
      if (K.cfgBool('firewall_clear_on_config')) {
        var poll = setInterval(function () {
          if (!K.serverFlag('firewall_open')) return;
          clearInterval(poll);
          clear();
        }, 50);
      }
      return;
    }
    K.post('page', { p: page, cards: cards.length, firewall: false });
    renderCards(serp, content, cards);
  }

  function renderCards(serp, content, cards) {
    if (cards.length === 0) {
      serp.appendChild(h('div', { class: 'empty' }, 'Ничего не найдено'));
      return;
    }
    var itemtype = K.cfg('card_markup', 'marker') === 'itemtype';
    cards.forEach(function (c) { serp.appendChild(buildCard(c, itemtype)); });
    var last = layoutPages().length;
    var nav = h('div', { class: 'pagination' });
    for (var p = 1; p <= last; p++) {
      nav.appendChild(p === page ? h('span', { class: 'current' }, String(p)) : h('a', { href: pageUrl(p) }, String(p)));
    }
    if (page < last) {
      nav.appendChild(h('a', { 'data-marker': 'pagination-button/nextPage', 'aria-label': 'Следующая страница', href: pageUrl(page + 1) }, '→'));
    }
    content.appendChild(nav);
  }

  function buildCard(c, itemtype) {
    var attrs = itemtype
      ? { class: 'item-card', itemscope: true, itemtype: 'http://schema.org/Product', 'data-item-id': c.id }
      : { class: 'item-card', 'data-marker': 'item', 'data-item-id': c.id };
    var title = 'Диван «' + c.id + '»';
    var actions = h('div', { class: 'actions' });
    var card = h('div', attrs,
      c.listing ? h('a', { class: 'photo', href: c.listing, 'data-marker': 'item-photo' }) : h('div', { class: 'photo' }),
      h('div', { class: 'body' },
        c.listing
          ? h('a', { class: 'title', href: c.listing, 'data-marker': 'item-title' }, title)
          : h('span', { class: 'title' }, title),
        h('p', { class: 'price', 'data-marker': 'item-price' }, (10000 + 1000 * c.index) + ' ₽'),
        h('div', { class: 'seller' },
          c.seller ? h('a', { href: c.seller, 'data-marker': 'seller-link' }, c.sellerName) : h('span', null, 'Частное лицо')),
        actions));
    if (c.kind === 'covered') card.appendChild(h('div', { class: 'cover' }));
    if (c.kind === 'shown') {
      actions.appendChild(writeButton(c, 'item-message-button', 'button'));
      return card;
    }

    var timer = null;
    card.addEventListener('mouseenter', function () {
      if (floating && floating.owner !== c.id) { floating.remove(); floating = null; }
      if (c.kind === 'nobtn') return;
      var show = function () {
        timer = null;
        if (c.kind === 'outbtn') {
          if (floating) return;
          floating = h('div', { class: 'float-actions' }, writeButton(c, 'item-message-button', 'button'));
          floating.owner = c.id;
          document.body.appendChild(floating);
        } else if (!actions.firstChild) {
          var marker = c.kind === 'btn2' ? 'item/message' : c.kind === 'btn3' ? 'item-messenger' : 'item-message-button';
          actions.appendChild(writeButton(c, marker, c.kind === 'btn3' ? 'span' : 'button'));
        }
      };
      if (c.kind === 'slowbtn') timer = setTimeout(show, K.cfgInt('btn_delay_ms', 1000));
      else show();
    });
    card.addEventListener('mouseleave', function () {
      if (timer !== null) { clearTimeout(timer); timer = null; }
      actions.replaceChildren();
    });
    return card;
  }

  function writeButton(c, marker, tag) {
    var attrs = { 'data-marker': marker, class: 'write', onclick: function () { openWindow(c); } };
    if (tag === 'button') attrs.type = 'button';
    else { attrs.role = 'button'; attrs.tabindex = '0'; }
    return h(tag, attrs, 'Написать');
  }

  function closeWindow(reason) {
    if (!chatWindow) return;
    chatWindow.remove();
    K.post('dialog_close', { item: chatWindow.item, reason: reason });
    chatWindow = null;
  }

  function openWindow(c) {
    closeWindow('replaced');
    if (floating) { floating.remove(); floating = null; }
    var fields = { item: c.id, card_kind: c.kind, page: page, seller: c.seller, listing: c.listing };
    K.post('dialog_open', fields);
    var status = h('div', { class: 'status' });
    var win = h('div', { class: 'chat-window', 'data-marker': 'chat-window', role: 'dialog' },
      h('div', { class: 'peer' }, c.seller ? c.sellerName : 'Продавец'), status);
    win.item = c.id;
    chatWindow = win;
    document.body.appendChild(win);

    if (c.kind === 'nobox') {
      status.textContent = 'Продавец ограничил круг лиц, которые могут ему писать.';
      return;
    }
    var fill = function () {
      var box = h('textarea', { 'data-marker': 'messenger-input', placeholder: 'Сообщение' });
      var send = function (via) {
        var text = box.value;
        var ev = {};
        for (var k in fields) ev[k] = fields[k];
        ev.text = text;
        ev.via = via;
        if (!text.trim()) { K.post('send_empty', ev); return; }
        K.post('sent', ev);
        box.value = '';
        status.textContent = 'Сообщение отправлено';
      };
      box.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' && !e.shiftKey) { e.preventDefault(); send('enter'); }
      });
      win.appendChild(box);
      if (c.kind !== 'enter') {
        win.appendChild(h('button', {
          type: 'button', 'data-marker': 'messenger/send-button', onclick: function () { send('button'); }
        }, 'Отправить'));
      }
    };
    if (c.kind === 'slowbox') {
      status.textContent = 'Загрузка…';
      setTimeout(function () {
        if (chatWindow !== win) return;
        status.textContent = '';
        fill();
      }, Math.max(0, K.cfgInt('box_delay_ms', 2000)));
    } else {
      fill();
    }
  }

  document.addEventListener('keydown', function (e) {
    if (e.key === 'Escape') {
      closeWindow('escape');
      if (floating) { floating.remove(); floating = null; }
    }
  });

  window.AVITO = { start: start, DEFAULT_LAYOUT: DEFAULT_LAYOUT };
})();
