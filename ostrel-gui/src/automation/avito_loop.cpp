// The Avito outreach loop: logs in, walks the category page by page and writes to each seller.
#include <set>

#include <fmt/format.h>

#include "automation/avito_steps.h"
#include "automation/run_loops.h"
#include "core/avito.h"
#include "core/avito_report.h"
#include "core/file_io.h"
#include "core/fs_path.h"
#include "core/pacer.h"
#include "core/run_gates.h"
#include "core/send_tally.h"
#include "core/send_window.h"
#include "core/spintax.h"
#include "core/stoppable_pacer.h"
#include "core/utf8.h"

namespace ostrel::gui::automation {
namespace {

using std::chrono::milliseconds;

// The "href" of an element; none when it has none or it cannot be read.
std::optional<std::string> href_of(WebDriverSession& session, const ElementRef& element) {
  auto href = session.element_attribute(element, "href");
  if (!href.ok()) return std::nullopt;
  return *href;
}

struct CardLinks {
  std::optional<std::string> seller;
  std::string listing;
  std::string key_source;
  std::string key;
};

CardLinks read_links(WebDriverSession& session, const ElementRef& card, const SelectorFile& selectors) {
  CardLinks links;
  if (auto seller = find_within_any(session, card, selectors.avito_seller_key))
    links.seller = href_of(session, *seller);
  if (auto listing = session.find_element_from(card, Locator::css("a[href]")); listing.ok())
    links.listing = href_of(session, *listing).value_or("");
  links.key_source = links.seller && !links.seller->empty() ? *links.seller : links.listing;
  links.key = core::normalize_key(links.key_source);
  return links;
}

constexpr core::GateTexts kGateTexts{
    .stopped = "Остановлено пользователем.",
    .stopped_after_wait = "",
    .paused = "⏸ Пауза…",
    .resumed = "▶ Продолжаем.",
    .outside_window = "",
    .daily_limit = "Достигнут дневной лимит ({}) — остальное завтра.",
    .daily_limit_after_failures = "",
    .list_done_at_limit = "",
    .pause = "Пауза {} с…",
    .batch_pause = "",
};

core::GateSettings gate_settings(const AvitoParams& p) {
  core::GateSettings settings;
  settings.daily_limit = p.daily_limit;
  settings.sent_today = p.sent_today;
  settings.random_pause = p.random_pause;
  settings.pause_min_secs = p.pause_min_secs;
  settings.pause_max_secs = p.pause_max_secs;
  return settings;
}

class AvitoRun {
 public:
  AvitoRun(const AvitoParams& params, WebDriverSession& session, const RunContext& run, core::Pacer& pacing,
           SelectorFile selectors)
      : params_(params),
        session_(session),
        run_(run),
        pacing_(pacing),
        selectors_(std::move(selectors)),
        gates_(kGateTexts, gate_settings(params), run.stop, run.pause, pacing_, run.env.rng(),
               [&journal = run.journal](const std::string& line) { journal(line); }) {
    reject_file_ = run.files.reject_lines;
    counter_file_ = run.files.counter;
    ledger_file_ = run.files.ledger;
    // The ledger's entries compared in today's normal form, whatever rule wrote them.
    for (const std::string& entry : params.contacted)
      if (std::string key = core::normalize_key(entry); !key.empty()) contacted_.insert(std::move(key));
  }

  AvitoRunResult work() {
    for (std::uint32_t page = 1;; ++page) {
      if (page > 1) {
        if (!session_.navigate(avito_page_url(params_.category_url, page)).ok()) {
          if (run_.stop.load()) end_stopped();
          break;
        }
        pacing_.sleep_for(milliseconds(1500));
      }
      if (!work_page(page)) break;
    }
    // A stopped run ends on its stop line: it did not get through.
    if (!stopped_) run_.journal(fmt::format("Готово. Отправлено сообщений: {}.", written_));
    return std::move(result_);
  }

 private:
  // Works the cards of the page shown; false when the run is to finish.
  bool work_page(std::uint32_t page) {
    if (run_.stop.load()) return end_stopped();
    if (any_element_exists(session_, selectors_.avito_captcha)) {
      run_.journal("Похоже, Авито показал проверку — подтвердите её вручную в браузере. Ждём 20 с…");
      pacing_.sleep_for(std::chrono::seconds(20));
      if (run_.stop.load()) return end_stopped();
    }
    const std::vector<ElementRef> cards = find_all_any(session_, selectors_.avito_listing_card);
    if (cards.empty()) {
      run_.journal(fmt::format("Страница {}: объявления не найдены — рассылка завершена.", page));
      return false;
    }
    run_.journal(fmt::format("Страница {}: найдено объявлений — {}", page, cards.size()));
    for (const ElementRef& card : cards)
      if (!work_card(card)) return false;
    return true;
  }

  // One card; false when the run is to finish before it.
  bool work_card(const ElementRef& card) {
    if (run_.stop.load()) return end_stopped();
    gates_.wait_while_paused();
    if (run_.stop.load()) return end_stopped();
    if (params_.msg_limit != 0 && pressed() >= params_.msg_limit) {
      run_.journal(fmt::format("Достигнут лимит сообщений ({}) — стоп.", params_.msg_limit));
      return false;
    }
    if (gates_.daily_limit_reached(pressed())) return false;

    const CardLinks links = read_links(session_, card, selectors_);
    if (params_.dedup && !links.key.empty() && already_written(links.key)) {
      add_record(links, std::string(core::kAlreadyWrittenComment), false);
      return true;
    }

    const std::uint32_t shown_total = params_.msg_limit != 0 ? params_.msg_limit : pressed() + 1;
    run_.journal(fmt::format("[{}/{}] пишем продавцу…", pressed() + 1, shown_total));
    // The send is in the day's count and the seller in the ledger before the write, so a run
    // killed in its middle keeps the day's limit and never writes to them again; a write that
    // surely sent nothing takes both back.
    day_ = core::date_text(pacing_.local_now());
    if (auto counted = core::count_send(counter_file_, day_); !counted.ok()) return end_unsaved(counted.error());
    auto remembered = remember(links);
    if (!remembered.ok()) {
      uncount_send();
      return end_unsaved(remembered.error());
    }
    const std::string text = core::expand_at(core::decode_utf8(params_.message), 0, run_.env.rng()).text;
    auto wrote = write_to_card(session_, card, selectors_, text, pacing_);
    if (wrote.ok()) {
      // One that may have gone is kept as written to and counts against the limits too.
      const bool sent = *wrote == SendPress::Sent;
      ++(sent ? written_ : unconfirmed_);
      if (!links.key.empty()) {
        result_.new_keys.push_back(links.key_source);
        contacted_.insert(links.key);
      }
      if (sent)
        add_record(links, "Отправлено", true);
      else
        add_reject(links, std::string(kSendNotConfirmed));
    } else {
      uncount_send();
      if (*remembered) (void)core::forget_contacted(ledger_file_, links.key_source);
      if (run_.stop.load()) return end_stopped();  // cut off by the stop: nothing was sent
      add_reject(links, wrote.error().display());
    }
    gates_.pause_after(0);
    return true;
  }

  // The run ends on a stop, said once.
  bool end_stopped() {
    if (!stopped_) run_.journal(std::string(kGateTexts.stopped));
    stopped_ = true;
    return false;
  }

  // A seller or a send the day's count could not keep ends the run before the write, said in
  // the journal.
  bool end_unsaved(const core::Error& unsaved) {
    run_.journal(unsaved.display());
    result_.failure = unsaved;
    return false;
  }

  // The sends that went or may have gone: what the limits count.
  std::uint32_t pressed() const { return written_ + unconfirmed_; }

  void add_reject(const CardLinks& links, const std::string& reason) {
    gates_.add_line(reject_file_, fmt::format("{} , {} , {}", core::now_hms(pacing_), links.listing, reason));
    add_record(links, reason, false);
  }

  // The seller reaches the ledger file before the write; true when this added them.
  core::Result<bool> remember(const CardLinks& links) {
    if (links.key.empty()) return false;
    return core::remember_contacted(ledger_file_, links.key_source);
  }

  // The send counted before the write surely did not go: it is taken back from the day it was
  // counted on.
  void uncount_send() { (void)core::uncount_send(counter_file_, day_); }

  bool already_written(const std::string& key) const { return contacted_.count(key) != 0; }

  void add_record(const CardLinks& links, std::string comment, bool sent) {
    result_.records.push_back(
        core::AvitoRecord{links.listing, links.seller.value_or(""), std::move(comment), core::now_hms(pacing_), sent});
  }

  const AvitoParams& params_;
  WebDriverSession& session_;
  const RunContext& run_;
  core::Pacer& pacing_;
  const SelectorFile selectors_;
  std::filesystem::path reject_file_;
  std::filesystem::path counter_file_;
  std::filesystem::path ledger_file_;
  AvitoRunResult result_;
  core::RunGates gates_;
  std::uint32_t written_ = 0;
  std::uint32_t unconfirmed_ = 0;    // sends that may have gone
  std::set<std::string> contacted_;  // the ledger's keys at the start and this run's, in normal form
  bool stopped_ = false;             // the run ended on a stop
  std::string day_;                  // the local day the current seller's send was counted on
};

}  // namespace

AvitoResult avito_loop(const AvitoParams& params, WebDriverSession& session, const RunContext& run) {
  auto selectors = load_selectors(run.data_folder);
  if (!selectors.ok()) return AvitoRunResult::failed(std::move(selectors).error());
  // Every wait of the run goes through a pacer that a stop cuts short.
  core::StoppablePacer pacing(run.env.pace(), run.stop);
  if (auto ready = wait_avito_ready(session, *selectors, params.category_url, run.stop, run.journal, pacing);
      !ready.ok())
    return AvitoRunResult::failed(std::move(ready).error());
  return AvitoRun(params, session, run, pacing, std::move(selectors).value()).work();
}

}  // namespace ostrel::gui::automation
