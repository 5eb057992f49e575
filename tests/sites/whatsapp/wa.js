// Fake WhatsApp Web: "/" (login with QR, then the chat list) and
// "/send?phone=…&text=…" (one chat, its behaviour chosen by the number).
(function () {
  'use strict';
  var K = window.Kit;
  var h = K.h;

  // Variant of a number, by its last ten digits. Any other number is "chat".
  var VARIANTS = {
    '9000000001': 'chat',
    '9000000002': 'reply',
    '9000000003': 'history',
    '9000000004': 'invalid',
    '9000000005': 'invalid_late',
    '9000000006': 'decoy',
    '9000000007': 'never',
    '9000000008': 'second',
    '9000000009': 'followup_blocked',
    '9000000010': 'send_hidden_icon',
    '9000000011': 'send_aria_en',
    '9000000012': 'send_aria_ru',
    '9000000013': 'send_fifth',
    '9000000014': 'send_four',
    '9000000015': 'no_footer',
    '9000000016': 'compose_textbox',
    '9000000017': 'compose_footer_only',
    '9000000020': 'img_no_input',
    '9000000021': 'img_no_caption',
    '9000000022': 'img_send_div',
    '9000000023': 'img_send_button',
    '9000000024': 'img_no_send',
    '9000000025': 'img_clip_icon',
    '9000000026': 'img_send_late',
    '9000000027': 'img_send_refused'
  };

  var REPLYING = { reply: 1, history: 1, followup_blocked: 1, compose_textbox: 1 };

  function optionsOf(variant) {
    return {
      reply: !!REPLYING[variant] || K.cfgBool('reply_all'),
      history: variant === 'history' ? 2 : 0,
      compose: variant === 'compose_textbox' || variant === 'no_footer' ? 'textbox'
        : variant === 'compose_footer_only' ? 'none' : 'tab10',
      footer: variant !== 'no_footer',
      send: {
        send_hidden_icon: 'hidden_icon', send_aria_en: 'aria_en', send_aria_ru: 'aria_ru',
        send_fifth: 'fifth', send_four: 'four', no_footer: 'none'
      }[variant] || 'icon',
      clip: variant === 'img_clip_icon' ? 'icon' : 'title',
      inputs: variant !== 'img_no_input',
      caption: variant !== 'img_no_caption',
      previewSend: {
        img_send_div: 'div', img_send_button: 'button', img_no_send: 'none'
      }[variant] || 'icon',
      previewLate: variant === 'img_send_late',
      previewCovered: variant === 'img_send_refused',
      blockAfterReply: variant === 'followup_blocked'
    };
  }

  function app() { return document.getElementById('app'); }

  function side() {
    return h('div', { id: 'side' },
      h('div', { class: 'side-header' }, 'Чаты'),
      h('div', { 'data-testid': 'chat-list-search', class: 'search' },
        h('input', { type: 'text', placeholder: 'Поиск или новый чат', 'aria-label': 'Поиск' })),
      h('div', { id: 'pane-side', 'data-testid': 'sidebar', 'aria-label': 'Список чатов' },
        h('div', { class: 'chat-row' }, 'Избранное'),
        h('div', { class: 'chat-row' }, 'Рабочая группа'),
        h('div', { class: 'chat-row' }, 'Мама')));
  }

  function startup(text) {
    return h('div', { id: 'main' }, h('div', { class: 'startup' }, text || 'Начинаем чат…'));
  }

  // ---- "/" ---------------------------------------------------------------

  function root() {
    var showChats = function () {
      app().replaceChildren(side(), h('div', { id: 'main' }, h('div', { class: 'startup' }, 'WhatsApp Web')));
    };
    if (K.loggedIn()) { showChats(); return; }
    app().replaceChildren(h('div', { class: 'landing' },
      h('h1', null, 'Используйте WhatsApp на компьютере'),
      h('div', { class: 'qr', 'data-ref': 'fake-qr', 'aria-label': 'QR-код' }),
      h('p', null, 'Отсканируйте QR-код телефоном')));
    K.later(K.cfgInt('login_delay_ms', 1500), function () {
      K.setLoggedIn(true);
      K.post('login', {});
      showChats();
    });
  }

  // ---- "/send" -----------------------------------------------------------

  function send() {
    var q = K.query;
    var phone = q.phone || '';
    var text = Object.prototype.hasOwnProperty.call(q, 'text') ? q.text : null;
    var key = K.phoneKey(phone);
    var variant = VARIANTS[key] || 'chat';
    var n = K.attempt(key, { phone: phone, text: text, variant: variant });
    var ctx = { phone: phone, key: key, variant: variant, text: text };

    var main = startup();
    app().replaceChildren(side(), main);

    var popup = function (buttons) {
      var box = h('div', { class: 'overlay', 'data-animate-modal-popup': 'true' },
        h('div', { class: 'popup', role: 'dialog' },
          h('div', { class: 'popup-body' }, 'Номер телефона, отправленный по ссылке, недействителен.'),
          h('div', { class: 'popup-controls' }, buttons)));
      document.body.appendChild(box);
      return box;
    };

    if (variant === 'invalid' || variant === 'invalid_late') {
      K.later(variant === 'invalid' ? 0 : K.cfgInt('ok_delay_ms', 2500), function () {
        var box = popup(h('div', {
          role: 'button', tabindex: '0', class: 'popup-ok',
          onclick: function () {
            box.remove();
            K.post('ok_click', { phone: phone, key: key, variant: variant });
            main.replaceWith(h('div', { id: 'main' }, h('div', { class: 'startup' }, 'WhatsApp Web')));
          }
        }, ' OK '));
      });
      return;
    }
    if (variant === 'decoy') {
      popup([
        h('div', { role: 'button', tabindex: '0', onclick: function () { K.post('decoy_click', { key: key, which: 'okay' }); } }, 'OKAY'),
        h('div', { role: 'button', tabindex: '0', onclick: function () { K.post('decoy_click', { key: key, which: 'cyrillic' }); } }, 'ОК')
      ]);
      return;
    }
    if (variant === 'never' || (variant === 'second' && n < 2)) return;

    K.later(K.cfgInt('open_delay_ms', 0), function () {
      var chat = buildChat(ctx, optionsOf(variant));
      main.replaceWith(chat);
    });
  }

  function bubble(dir, content) {
    var attrs = dir === 'in'
      ? { class: 'message-in', 'data-testid': 'msg-container' }
      : { class: 'message-out' };
    return h('div', attrs, h('span', { class: 'text' }, content));
  }

  function buildChat(ctx, o) {
    var conversation = h('div', { class: 'conversation', id: 'conversation' });
    for (var i = 1; i <= o.history; i++) {
      conversation.appendChild(bubble('in', 'Старое сообщение ' + i));
    }
    var st = { sentOnce: false, file: null, input: null, menu: null };

    // compose box (prefilled from the address, as WhatsApp Web does)
    var compose = null;
    var draft = null;
    if (o.compose === 'tab10' || o.compose === 'textbox') {
      var attrs = { contenteditable: 'true', role: 'textbox', class: 'compose-box', title: 'Введите сообщение' };
      if (o.compose === 'tab10') attrs['data-tab'] = '10';
      compose = h('div', attrs, ctx.text || '');
    } else {
      draft = h('span', { class: 'draft' }, ctx.text || '');
    }
    var composeText = function () {
      return compose ? compose.textContent : draft.textContent;
    };
    var clearCompose = function () {
      if (compose) compose.textContent = ''; else draft.textContent = '';
    };

    var chat = h('div', { id: 'main', 'data-phone': ctx.phone },
      h('header', { class: 'chat-header' }, '+' + K.digits(ctx.phone)),
      conversation);

    var scheduleReply = function () {
      if (st.sentOnce) return;
      st.sentOnce = true;
      if (!o.reply) return;
      K.later(K.cfgInt('reply_delay_ms', 2000), function () {
        var replyText = K.cfg('reply_text', 'Здравствуйте! Да, интересно.');
        conversation.appendChild(bubble('in', replyText));
        K.post('incoming', { phone: ctx.phone, key: ctx.key, variant: ctx.variant, text: replyText });
        if (o.blockAfterReply) {
          var bar = chat.querySelector('footer, .compose-wrap');
          if (bar) bar.replaceWith(h('div', { class: 'blocked' }, 'Вы не можете отправлять сообщения в этот чат.'));
        }
      });
    };

    var sendText = function (via) {
      var text = composeText();
      if (!text.trim()) {
        K.post('send_empty', { phone: ctx.phone, key: ctx.key, variant: ctx.variant, via: via });
        return;
      }
      K.post('sent', { phone: ctx.phone, key: ctx.key, variant: ctx.variant, text: text, via: via });
      conversation.appendChild(bubble('out', text));
      clearCompose();
      scheduleReply();
    };

    // attach button and its menu of hidden file inputs
    var clip = o.clip === 'title'
      ? h('div', { title: 'Прикрепить', role: 'button', tabindex: '0', 'aria-label': 'Прикрепить', class: 'attach' },
        h('span', { 'data-icon': 'plus' }, '+'))
      : h('div', { class: 'attach' }, h('span', { 'data-icon': 'clip', class: 'clip' }, '📎'));
    var bar = null;
    clip.addEventListener('click', function () {
      if (st.menu) { st.menu.remove(); st.menu = null; return; }
      var items = o.inputs
        ? [h('li', null, 'Документ',
          h('input', { type: 'file', accept: '*', style: 'display:none', onchange: function (e) { picked(e.target, 'document'); } })),
          h('li', null, 'Фото и видео',
            h('input', {
              type: 'file', accept: 'image/*,video/mp4,video/3gpp,video/quicktime', multiple: true,
              style: 'display:none', onchange: function (e) { picked(e.target, 'image'); }
            }))]
        : [h('li', null, 'Камера'), h('li', null, 'Контакт')];
      st.menu = h('ul', { class: 'attach-menu' }, items);
      bar.appendChild(st.menu);
      K.post('attach_menu', { key: ctx.key });
    });

    var picked = function (input, which) {
      var file = input.files && input.files[0];
      if (!file) return;
      st.file = file;
      st.input = which;
      openPreview();
    };

    var openPreview = function () {
      var caption = o.caption
        ? h('div', { contenteditable: 'true', role: 'textbox', 'data-tab': '10', class: 'caption-box', 'aria-label': 'Добавьте подпись' })
        : null;
      var doSend = function () {
        var captionText = caption ? caption.textContent : '';
        K.post('sent', {
          phone: ctx.phone, key: ctx.key, variant: ctx.variant, via: 'preview',
          text: captionText, caption: captionText, input: st.input,
          image: { name: st.file.name, size: st.file.size, type: st.file.type }
        });
        conversation.appendChild(bubble('out', '[' + st.file.name + '] ' + captionText));
        scheduleReply();
        // A slow upload: the message is out, the preview and its control stay a while.
        K.later(o.previewLate ? K.cfgInt('preview_close_ms', 5000) : 0, function () {
          if (!preview.isConnected) return;
          preview.replaceWith(bar);
          if (st.menu) { st.menu.remove(); st.menu = null; }
        });
      };
      var sendCtl = null;
      if (o.previewSend === 'icon') {
        sendCtl = h('div', { role: 'button', tabindex: '0', class: 'preview-send', 'aria-label': 'Отправить', onclick: doSend },
          h('span', { 'data-icon': 'send' }, '➤'));
      } else if (o.previewSend === 'div') {
        sendCtl = h('div', { role: 'button', tabindex: '0', class: 'preview-send', 'aria-label': 'Отправить', onclick: doSend }, '➤');
      } else if (o.previewSend === 'button') {
        sendCtl = h('button', { type: 'button', class: 'preview-send', 'aria-label': 'Отправить фото', onclick: doSend }, '➤');
      }
      if (sendCtl && o.previewCovered) {
        // A layer over the control takes every click: the driver refuses them as intercepted.
        sendCtl = h('div', { class: 'preview-send-wrap' }, sendCtl, h('div', { class: 'preview-cover' }));
      }
      var img = h('img', { alt: st.file.name, src: URL.createObjectURL(st.file) });
      // The preview takes the place of the chat footer: the chat's compose
      // box and send icon are not in the page while it is open.
      var preview = h('div', { class: 'media-preview', 'data-testid': 'media-preview' },
        img, h('div', { class: 'file-name' }, st.file.name), caption, sendCtl);
      bar.replaceWith(preview);
      K.post('preview', { key: ctx.key, name: st.file.name, input: st.input });
    };

    // send controls
    var tool = function (name, label) {
      return h('button', {
        type: 'button', class: 'tool', 'data-name': name,
        onclick: function () { K.post('wrong_button', { key: ctx.key, name: name }); }
      }, label);
    };
    var controls = [];
    if (o.send === 'icon') {
      controls.push(h('button', { type: 'button', class: 'send-btn', 'aria-label': 'Отправить', onclick: function () { sendText('icon'); } },
        h('span', { 'data-icon': 'send' }, '➤')));
    } else if (o.send === 'hidden_icon') {
      controls.push(h('button', { type: 'button', class: 'send-btn', style: 'display:none', onclick: function () { sendText('hidden_icon'); } },
        h('span', { 'data-icon': 'send' }, '➤')));
      controls.push(h('button', { type: 'button', class: 'send-btn', 'aria-label': 'Send', onclick: function () { sendText('aria_en'); } }, 'Send'));
    } else if (o.send === 'aria_en') {
      controls.push(h('button', { type: 'button', class: 'send-btn', 'aria-label': 'Send', onclick: function () { sendText('aria_en'); } }, 'Send'));
    } else if (o.send === 'aria_ru') {
      controls.push(h('button', { type: 'button', class: 'send-btn', 'aria-label': 'Отправить', onclick: function () { sendText('aria_ru'); } }, '➤'));
    } else if (o.send === 'fifth') {
      controls.push(tool('emoji', '☺'), tool('gif', 'GIF'), tool('sticker', '▣'), tool('camera', '◉'));
      controls.push(h('button', { type: 'button', class: 'tool', 'data-name': 'send', onclick: function () { sendText('fifth'); } }, '➤'));
      controls.push(tool('voice', '🎤'));
    } else if (o.send === 'four') {
      controls.push(tool('emoji', '☺'), tool('gif', 'GIF'), tool('sticker', '▣'), tool('voice', '🎤'));
    }

    var composeArea = compose ? h('div', { class: 'compose' }, compose) : draft;
    bar = o.footer
      ? h('footer', null, clip, composeArea, controls)
      : h('div', { class: 'compose-wrap' }, clip, composeArea, controls);
    chat.appendChild(bar);
    return chat;
  }

  window.WA = { root: root, send: send, VARIANTS: VARIANTS };
})();
