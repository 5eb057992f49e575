/*
 * Builds the three built-in e-mail starter templates from raw HTML literals and hands them out
 * through one shared list. The starters never exist as files: load_email_template and
 * starter_email_template check them by exact name before any disk lookup, while
 * list_email_templates lists only files on disk. Each letter's body greets the recipient with the
 * {{имя}} placeholder.
 */
#include "app_files/email_templates.h"

namespace ostrel::gui::app_files {
namespace {

// Promotional letter. A full-width table centres a 560-pixel table, and all styling sits inline on
// the cells. The layout is a coloured header, a boxed promo code and a button link. The raw
// literal ends at the first )" sequence, so HTML added here must not contain that pair.
constexpr const char* kPromoHtml = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Специальное предложение</title>
</head>
<body style="margin:0;padding:0;background:#f4f6fa;">
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" style="background:#f4f6fa;padding:24px 0;">
<tr><td align="center">
<table role="presentation" width="560" cellpadding="0" cellspacing="0" style="width:560px;max-width:560px;background:#ffffff;border-radius:16px;overflow:hidden;font-family:Arial,Helvetica,sans-serif;">
<tr><td style="background:#2A6FDB;background-image:linear-gradient(135deg,#2A6FDB,#1D55B8);padding:32px 32px 28px;">
<div style="color:#ffffff;font-size:24px;font-weight:bold;">Только до конца недели! 🎉</div>
<div style="color:#cfe0fb;font-size:15px;margin-top:8px;">Скидка 20% на весь ассортимент</div>
</td></tr>
<tr><td style="padding:28px 32px;font-size:15px;color:#3d4757;line-height:1.6;">
<p style="margin:0 0 12px;">Здравствуйте, {{имя}}!</p>
<p style="margin:0 0 20px;">Мы подготовили для вас специальное предложение. Успейте воспользоваться скидкой по промокоду:</p>
<div style="border:2px dashed #C7D3E6;background:#F1F4F9;border-radius:12px;padding:16px;text-align:center;margin:0 0 24px;">
<span style="font-family:'Courier New',Courier,monospace;font-size:22px;font-weight:bold;letter-spacing:2px;color:#16233A;">ZORVIK20</span>
</div>
<div style="text-align:center;">
<a href="https://example.com/catalog" style="display:inline-block;background:#F28A1C;color:#ffffff;font-weight:bold;font-size:15px;text-decoration:none;padding:14px 28px;border-radius:12px;">Перейти в каталог</a>
</div>
</td></tr>
<tr><td style="background:#ffffff;border-top:1px solid #eef1f6;padding:16px 32px;font-size:12px;color:#9aa3b2;text-align:center;">© Ваша компания</td></tr>
</table>
</td></tr>
</table>
</body>
</html>
)";

// News letter in the same two-table frame as the promo: a small uppercase label, a headline, three
// paragraphs and one button link.
constexpr const char* kNewsHtml = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Новость</title>
</head>
<body style="margin:0;padding:0;background:#f4f6fa;">
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" style="background:#f4f6fa;padding:24px 0;">
<tr><td align="center">
<table role="presentation" width="560" cellpadding="0" cellspacing="0" style="width:560px;max-width:560px;background:#ffffff;border-radius:16px;overflow:hidden;font-family:Arial,Helvetica,sans-serif;">
<tr><td style="padding:32px 32px 8px;">
<div style="font-size:13px;font-weight:bold;letter-spacing:.08em;text-transform:uppercase;font-variant:small-caps;color:#2A6FDB;">Новость</div>
<div style="font-size:23px;font-weight:bold;color:#16233A;margin-top:8px;">Мы запускаем кое-что важное</div>
</td></tr>
<tr><td style="padding:16px 32px 28px;font-size:15px;color:#3d4757;line-height:1.65;">
<p style="margin:0 0 12px;">Здравствуйте, {{имя}}!</p>
<p style="margin:0 0 12px;">Рады сообщить вам новость. Здесь — короткое описание того, что произошло и почему это важно для вас.</p>
<p style="margin:0 0 24px;">Подробности доступны на нашем сайте.</p>
<a href="https://example.com/news" style="display:inline-block;background:#2A6FDB;color:#ffffff;font-weight:bold;font-size:14px;text-decoration:none;padding:12px 24px;border-radius:11px;">Узнать больше</a>
</td></tr>
<tr><td style="background:#ffffff;border-top:1px solid #eef1f6;padding:16px 32px;font-size:12px;color:#9aa3b2;text-align:center;">© Ваша компания</td></tr>
</table>
</td></tr>
</table>
</body>
</html>
)";

// Minimal letter with no table layout and no viewport meta: only a styled body with three
// paragraphs, whose text shows both the {{имя}} and {{город}} placeholders.
constexpr const char* kPlainHtml = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>Письмо</title>
</head>
<body style="margin:0;padding:24px;background:#ffffff;font-family:Arial,Helvetica,sans-serif;color:#222;font-size:15px;line-height:1.6;">
<p>Здравствуйте, {{имя}}!</p>
<p>Текст вашего письма. Здесь можно написать что угодно — используйте переменные вроде {{имя}} или {{город}}, чтобы обратиться к каждому получателю лично.</p>
<p>С уважением,<br>Ваша компания</p>
</body>
</html>
)";

}  // namespace

// The list is built on the first call as a function-local static, which C++ initialises once even
// under concurrent calls, and the returned reference stays valid until the program ends. Names
// must stay distinct, since starter_email_template returns the first exact match.
const std::vector<EmailTemplate>& email_starter_templates() {
  // Each entry is name, subject, html, in EmailTemplate's field order.
  static const std::vector<EmailTemplate> starters = {
      {"Промо-акция", "🎉 Специальное предложение для вас", kPromoHtml},
      {"Анонс / новость", "Важная новость от нашей компании", kNewsHtml},
      {"Простое письмо", "Здравствуйте!", kPlainHtml},
  };
  return starters;
}

}  // namespace ostrel::gui::app_files
