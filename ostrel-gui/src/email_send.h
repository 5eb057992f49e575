// The e-mail campaign engine: letters, the SMTP transport, the campaign loop and the SMTP test.
#pragma once

#include "email_send/campaign.h"
#include "email_send/email_params.h"
#include "email_send/html_to_text.h"
#include "email_send/letter.h"
#include "email_send/mail_message.h"
#include "email_send/mailbox.h"
#include "email_send/smtp_config.h"
#include "email_send/smtp_test.h"
#include "email_send/smtp_transport.h"
