/*
 * Drives a private Dear ImGui context without a window: each frame runs a stored body between
 * NewFrame and Render, then reads the draw lists back into texts, rectangles and images, so tests
 * can check what was drawn without a GPU. Input methods queue mouse, wheel, key and character
 * events and run enough frames for ImGui to act on them. Items are found through an ItemProbe on
 * the context. Every driver shares one font atlas and its glyph index. frame() must set a body
 * before any other frame or input call, or a test failure is added.
 */
#include "support/ui/ui_driver.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "app/ostrel_app.h"
#include "core/utf8.h"
#include "ui/assets/fonts.h"
#include "ui/kit/theme.h"
#include "ui/main_window/main_window.h"

namespace ostrel::test {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
// A fake id for the font atlas: draw commands that use it are read as text and shapes, all others
// as images.
const ImTextureID kFontTexture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1));

// The FrameView passed to app.update: it themes the current context, draws the real main window,
// and unwinds an unfinished ImGui stack after an error.
class ToolkitView final : public gui::app::FrameView {
 public:
  void apply_theme() override { gui::theme::apply(ImGui::GetCurrentContext()); }
  void draw(gui::app::OstrelApp& app, const gui::app::UiContext& ui) override { gui::ui::draw_frame(app, ui); }
  void recover() override { ImGui::ErrorCheckEndFrameRecover(nullptr); }
};

// Encodes one code point as UTF-8: U+00E9 gives 0xC3 0xA9, and anything from U+10000 up takes four
// bytes.
std::string utf8_of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Packs the bit patterns of both coordinates into one key, so lookups need exactly equal floats,
// not close ones.
uint64_t uv_key(ImVec2 uv) {
  return (static_cast<uint64_t>(std::bit_cast<uint32_t>(uv.x)) << 32) | std::bit_cast<uint32_t>(uv.y);
}

bool same(float a, float b) { return std::fabs(a - b) < 0.01f; }

// How far outside a triangle a point may lie and still count as covered by it, in pixels.
// Corners of rounded shapes come from sinf/cosf, whose last bits differ between CPUs: a centre
// on an edge shared by two triangles of a fan can round outside both, never by this much.
constexpr double kEdgeSlack = 1.0 / 64;

// Twice the signed area of (a, b, p), in doubles: which side of a→b the point lies on.
double side(ImVec2 a, ImVec2 b, ImVec2 p) {
  return (double(b.x) - a.x) * (double(p.y) - a.y) - (double(b.y) - a.y) * (double(p.x) - a.x);
}

// Whether p lies inside the triangle or within kEdgeSlack of it. A triangle with no area
// covers nothing.
bool covers(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
  const double area = side(a, b, c);
  if (std::fabs(area) < 1e-6) return false;
  // The sign of the area fixes the winding; every edge test is multiplied by it, so both windings
  // behave alike.
  const double orientation = area > 0 ? 1.0 : -1.0;
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
    const double length = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
    // Comparing against the slack times the edge length makes this a distance test: for edge
    // (0,0)→(10,0) with c at (0,10), p = (5, -0.01) gives side -0.1 against a bound of -10/64 ≈
    // -0.156, so p still counts as covered.
    if (orientation * side(from, to, p) < -kEdgeSlack * length) return false;
  }
  return true;
}

}  // namespace

// Every visible glyph of the atlas, by the texture coordinates of its top-left corner.
struct UiDriver::GlyphIndex {
  struct Entry {
    const ImFont* font;
    const ImFontGlyph* glyph;
  };
  // Exact lookups by top-left UV corner; if two glyphs share a corner, emplace keeps the first one
  // inserted.
  std::unordered_map<uint64_t, Entry> by_corner;
  std::vector<Entry> all;

  explicit GlyphIndex(const ImFontAtlas* atlas) {
    for (const ImFont* font : atlas->Fonts)
      for (const ImFontGlyph& glyph : font->Glyphs) {
        // Glyphs without a picture never appear in a quad, so they are left out.
        if (!glyph.Visible) continue;
        by_corner.emplace(uv_key(ImVec2(glyph.U0, glyph.V0)), Entry{font, &glyph});
        all.push_back({font, &glyph});
      }
  }

  // The glyph whose picture holds the quad's texture rectangle (clipped glyphs show a part).
  const Entry* find(ImVec2 uv0, ImVec2 uv1) const {
    // An unclipped glyph's quad starts exactly at its U0, V0.
    if (const auto it = by_corner.find(uv_key(uv0)); it != by_corner.end()) return &it->second;
    const float eps = 1e-6f;
    // A clipped glyph's quad shows only part of its texture rectangle, so containment within a
    // small epsilon finds it; the first match in atlas order wins.
    for (const Entry& e : all)
      if (uv0.x >= e.glyph->U0 - eps && uv1.x <= e.glyph->U1 + eps && uv0.y >= e.glyph->V0 - eps &&
          uv1.y <= e.glyph->V1 + eps)
        return &e;
    return nullptr;
  }
};

// Hands out successive fake ids and records each upload's size instead of creating a texture; the
// pixels are ignored.
std::optional<ImTextureID> FakeTextures::upload_rgba(const unsigned char*, int width, int height) {
  const auto id = reinterpret_cast<ImTextureID>(next_++);
  uploads.push_back({id, width, height});
  return id;
}

void FakeTextures::release(ImTextureID texture) { released.push_back(texture); }

namespace {

// The fonts take a while to bake: every driver of the program shares one atlas. Another
// test baking or forgetting fonts of its own makes the next driver bake them again.
struct SharedFonts {
  std::unique_ptr<ImFontAtlas> atlas = std::make_unique<ImFontAtlas>();
  std::shared_ptr<const UiDriver::GlyphIndex> glyphs;
};

}  // namespace

UiDriver::UiDriver(ImVec2 display_size) {
  // A function-local static: built on first use and kept for the rest of the test program, shared
  // by every driver.
  static SharedFonts shared;
  const ImFont* current = gui::ui::font(gui::ui::FontFace::Proportional, gui::ui::kDefaultFontPixels);
  // Fonts are rebuilt when the current proportional font is missing or lives in another atlas, or
  // when no glyph index exists yet.
  if (current == nullptr || current->ContainerAtlas != shared.atlas.get() || !shared.glyphs) {
    const core::Status fonts = gui::ui::build_fonts(shared.atlas.get());
    EXPECT_TRUE(fonts.ok()) << fonts.error().display();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Fetching the RGBA data makes the atlas bake its glyphs, which the index then reads.
    shared.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    shared.atlas->SetTexID(kFontTexture);
    shared.glyphs = std::make_shared<const GlyphIndex>(shared.atlas.get());
  }
  glyphs_ = shared.glyphs;

  // The context borrows the shared atlas, so destroying the context leaves the fonts in place.
  context_ = ImGui::CreateContext(shared.atlas.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size;
  io.DeltaTime = kFrameSeconds;
  // Copy and paste go through clipboard_, which tests can set and read directly.
  io.ClipboardUserData = this;
  io.SetClipboardTextFn = [](void* self, const char* text) { static_cast<UiDriver*>(self)->clipboard_ = text; };
  io.GetClipboardTextFn = [](void* self) { return static_cast<UiDriver*>(self)->clipboard_.c_str(); };
  gui::theme::apply(context_);
  gui::ui::install_image_loaders(&textures_);
  probe_ = std::make_unique<gui::ui::ItemProbe>(context_);
}

UiDriver::~UiDriver() {
  // The driver's context is made current first, so teardown acts on it and not on one that another
  // driver left current.
  ImGui::SetCurrentContext(context_);
  probe_.reset();
  gui::ui::uninstall_image_loaders();
  ImGui::DestroyContext(context_);
}

ImGuiIO& UiDriver::io() const { return context_->IO; }

void UiDriver::set_display_size(ImVec2 size) { io().DisplaySize = size; }

ImTextureID UiDriver::font_texture() { return kFontTexture; }

void UiDriver::frame(std::function<void()> body) {
  // The body is kept, and every later frame replays it, including the frames run by input methods.
  body_ = std::move(body);
  run_frame();
}

void UiDriver::frame(gui::app::OstrelApp& app, const gui::app::UiContext& ui) {
  frame([&app, &ui] {
    ToolkitView view;
    app.update(ui, view);
  });
}

void UiDriver::frames(int n) {
  if (!need_body()) return;
  for (int i = 0; i < n; ++i) run_frame();
}

void UiDriver::advance(double seconds) {
  if (!need_body()) return;
  // One frame with a longer time step moves timers and animations forward; then the normal step
  // comes back.
  io().DeltaTime = static_cast<float>(seconds);
  run_frame();
  io().DeltaTime = kFrameSeconds;
}

bool UiDriver::need_body() {
  if (body_) return true;
  ADD_FAILURE() << "UiDriver: no frame was drawn yet (call frame(body) first)";
  return false;
}

void UiDriver::run_frame() {
  // Several drivers may exist at once, so each frame first makes this driver's context current.
  ImGui::SetCurrentContext(context_);
  ImGui::NewFrame();
  body_();
  ImGui::Render();
  // time_ is the simulated clock that press_and_release uses to keep separate clicks apart.
  time_ += io().DeltaTime;
  read_draw_data();
}

// --- Reading the draw lists back ---

void UiDriver::read_draw_data() {
  // Results are replaced on every frame, so queries always describe the frame drawn last.
  texts_.clear();
  rects_.clear();
  images_.clear();
  const ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return;
  const ImVec2 white = context_->IO.Fonts->TexUvWhitePixel;
  // Thin strokes are drawn with the atlas's baked lines, not the white pixel.
  ImRect line_uv(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  // The bounding box of all baked line UVs: any vertex sampling inside it counts as stroke
  // geometry.
  for (const ImVec4& uv : context_->IO.Fonts->TexUvLines) {
    line_uv.Add(ImVec2(uv.x, uv.y));
    line_uv.Add(ImVec2(uv.z, uv.w));
  }

  for (const ImDrawList* list : data->CmdLists) {
    // The owning window's name is kept as the layer, so tests can tell which window drew
    // something.
    const std::string layer = list->_OwnerName != nullptr ? list->_OwnerName : "";
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx_buf = list->IdxBuffer.Data;
    DrawnText* open_text = nullptr;
    // State of the text being built: where the pen stopped, the top of its line, and the width of
    // a space, used to decide whether the next glyph joins it.
    float open_pen_end = 0, open_line_y = 0, open_space = 0;

    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
      const bool font_cmd = cmd.TextureId == kFontTexture;
      const ImDrawIdx* idx = idx_buf + cmd.IdxOffset;
      const unsigned base = cmd.VtxOffset;
      auto v = [&](unsigned i) -> const ImDrawVert& { return vtx[base + idx[i]]; };
      const ImVec4 clip = cmd.ClipRect;

      unsigned i = 0;
      // A run of triangles sharing vertices: one primitive (a polygon, a stroke).
      std::vector<unsigned> run;  // first index of each triangle
      unsigned run_min = 0, run_max = 0;
      auto flush_run = [&] {
        if (run.empty()) return;
        ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
        std::map<ImU32, int> colours;
        // On the font texture, a run becomes a rectangle only when every vertex samples the white
        // pixel or the line strokes; any other run there is dropped.
        bool all_white = true, all_line = true;
        for (unsigned t : run)
          for (unsigned k = 0; k < 3; ++k) {
            const ImDrawVert& p = v(t + k);
            if (p.uv.x != white.x || p.uv.y != white.y) all_white = false;
            if (!line_uv.Contains(p.uv)) all_line = false;
            // Fully transparent vertices stay out of the bounds and the colour vote, so the outer
            // anti-aliasing fringe does not widen the shape.
            if ((p.col & IM_COL32_A_MASK) == 0) continue;
            lo = ImMin(lo, p.pos);
            hi = ImMax(hi, p.pos);
            ++colours[p.col];
          }
        if (!colours.empty()) {
          // The colour carried by the most vertices wins; the map is ordered and max_element keeps
          // the first maximum, so a tie goes to the smallest ImU32.
          const ImU32 colour = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                                 return a.second < b.second;
                               })->first;
          if (!font_cmd) {
            // Geometry on another texture that is not a plain quad becomes an image spanning its
            // bounds, with the UVs of its first and last vertices.
            images_.push_back({cmd.TextureId, lo, hi, v(run.front()).uv, v(run.back() + 2).uv, colour, layer});
          } else if ((all_white || all_line) && hi.x > lo.x && hi.y > lo.y) {
            const ImVec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
            // A shape counts as filled when some opaque triangle covers the centre of its bounds;
            // an outline leaves the centre uncovered.
            bool filled = false;
            for (unsigned t : run) {
              const ImDrawVert &a = v(t), &b = v(t + 1), &c = v(t + 2);
              if (((a.col & b.col & c.col) & IM_COL32_A_MASK) == 0) continue;
              if (covers(centre, a.pos, b.pos, c.pos)) {
                filled = true;
                break;
              }
            }
            rects_.push_back({lo, hi, colour, filled, false, layer});
          }
        }
        run.clear();
      };

      while (i + 3 <= cmd.ElemCount) {
        // A quad is six indices in the pattern 0,1,2, 0,2,3 from its first vertex, with corners
        // lined up on both axes: indices 8,9,10,8,10,11 over corners (0,0), (5,0), (5,3), (0,3)
        // pass.
        const bool quad = i + 6 <= cmd.ElemCount && idx[i + 1] == idx[i] + 1 && idx[i + 2] == idx[i] + 2 &&
                          idx[i + 3] == idx[i] && idx[i + 4] == idx[i] + 2 && idx[i + 5] == idx[i] + 3 &&
                          same(v(i).pos.y, v(i + 1).pos.y) && same(v(i + 1).pos.x, v(i + 2).pos.x) &&
                          same(v(i + 2).pos.y, v(i + 5).pos.y) && same(v(i + 5).pos.x, v(i).pos.x);
        if (!quad) {
          // A triangle joins the open run while its vertex range touches the run's range; a run
          // over vertices 10 to 20 followed by a triangle on 30, 31, 32 is flushed first.
          const unsigned lo = std::min({idx[i], idx[i + 1], idx[i + 2]});
          const unsigned hi = std::max({idx[i], idx[i + 1], idx[i + 2]});
          // Shapes drawn behind earlier ones (channels) have lower vertex numbers.
          if (!run.empty() && (lo > run_max || hi < run_min)) flush_run();
          run_min = run.empty() ? lo : std::min(run_min, lo);
          run_max = run.empty() ? hi : std::max(run_max, hi);
          run.push_back(i);
          // A shape drawn between glyphs ends the text, so the next glyph starts a new one.
          open_text = nullptr;
          i += 3;
          continue;
        }
        // A pending triangle run is recorded before the quad, so results keep the draw order.
        flush_run();
        const ImDrawVert& a = v(i);      // top left
        const ImDrawVert& c = v(i + 2);  // bottom right
        i += 6;
        // A quad wholly outside the command's clip rectangle is invisible and is dropped.
        if (c.pos.x <= clip.x || a.pos.x >= clip.z || c.pos.y <= clip.y || a.pos.y >= clip.w) continue;
        if (!font_cmd) {
          images_.push_back({cmd.TextureId, a.pos, c.pos, a.uv, c.uv, a.col, layer});
          continue;
        }
        // A quad that samples only the white pixel is a solid rectangle; fully transparent ones
        // are skipped.
        if (a.uv.x == white.x && a.uv.y == white.y && c.uv.x == white.x && c.uv.y == white.y) {
          if ((a.col & IM_COL32_A_MASK) != 0) rects_.push_back({a.pos, c.pos, a.col, true, true, layer});
          open_text = nullptr;
          continue;
        }
        const GlyphIndex::Entry* found = glyphs_->find(a.uv, c.uv);
        if (found == nullptr) {
          open_text = nullptr;
          continue;
        }
        const ImFontGlyph& g = *found->glyph;
        const float glyph_w = g.X1 - g.X0, glyph_h = g.Y1 - g.Y0;
        float scale = 1.0f;
        // The scale comes from whichever axis shows the whole glyph: a glyph 10 pixels wide drawn
        // 15 wide gives 1.5. A glyph clipped on both axes keeps 1.
        if (a.uv.x == g.U0 && c.uv.x == g.U1 && glyph_w > 0)
          scale = (c.pos.x - a.pos.x) / glyph_w;
        else if (a.uv.y == g.V0 && c.uv.y == g.V1 && glyph_h > 0)
          scale = (c.pos.y - a.pos.y) / glyph_h;
        // A clipped glyph starts further right: recover its pen from the texture offset.
        const float u_span = g.U1 - g.U0;
        // For example, a 10-wide glyph at scale 1 whose quad starts a fifth of the way into its U
        // range lost 2 pixels on the left.
        const float clipped_left = u_span > 0 ? (a.uv.x - g.U0) / u_span * glyph_w * scale : 0;
        const float v_span = g.V1 - g.V0;
        const float clipped_top = v_span > 0 ? (a.uv.y - g.V0) / v_span * glyph_h * scale : 0;
        const float pen_x = a.pos.x - clipped_left - g.X0 * scale;
        const float line_y = a.pos.y - clipped_top - g.Y0 * scale;
        const float size = found->font->FontSize * scale;
        const char32_t cp = g.Codepoint;
        // U+FE0F (variation selector-16) is left out of the text, so expected strings need not
        // contain it.
        if (cp == 0xFE0F) continue;

        // A glyph continues the open text when font, line, size and colour match (colour glyphs
        // excepted) and its pen lies between the last end and one and a half spaces past it.
        bool joins = open_text != nullptr && open_text->font == found->font && same(open_line_y, line_y) &&
                     same(open_text->font_size, size) && (g.Colored || open_text->colour == a.col) &&
                     pen_x >= open_pen_end - 0.5f && pen_x <= open_pen_end + open_space * 1.5f + 0.5f;
        if (joins) {
          // A gap of more than half a space becomes one space: with a 4-pixel space, a pen 3
          // pixels past the end adds a space, and 1 pixel does not.
          if (pen_x > open_pen_end + open_space * 0.5f) open_text->text += ' ';
        } else {
          texts_.push_back({"", ImVec2(pen_x, line_y), ImVec2(pen_x, line_y + size), a.col, size, found->font, layer});
          open_text = &texts_.back();
          open_line_y = line_y;
          const ImFontGlyph* space = found->font->FindGlyphNoFallback(' ');
          // A font with no space glyph takes 0.3 of the font size as its space.
          open_space = space != nullptr ? space->AdvanceX * scale : size * 0.3f;
        }
        // A text that begins with a colour glyph takes that glyph's vertex colour.
        if (g.Colored && open_text->text.empty()) open_text->colour = a.col;
        open_text->text += utf8_of(cp);
        open_pen_end = pen_x + g.AdvanceX * scale;
        open_text->max.x = open_pen_end;
      }
      flush_run();
      open_text = nullptr;  // a new command starts a new text (another clip rectangle or texture)
    }
  }
}

// --- Input ---

void UiDriver::move_to(ImVec2 pos) {
  io().AddMousePosEvent(pos.x, pos.y);
  run_frame();
}

void UiDriver::press_and_release(ImGuiMouseButton button) {
  // Two presses closer than the double-click time would make a double click.
  const double since = time_ - last_press_;
  // With a 0.30 s double-click time and the last press 0.1 s ago, time first moves forward 0.25 s.
  if (since < io().MouseDoubleClickTime + 0.05) advance(io().MouseDoubleClickTime + 0.05 - since);
  io().AddMouseButtonEvent(button, true);
  run_frame();
  // The press time is recorded after its frame, so the next click is measured from here.
  last_press_ = time_;
  io().AddMouseButtonEvent(button, false);
  run_frame();
  run_frame();  // the frame after shows what the click changed
}

const gui::ui::ProbedItem* UiDriver::find_or_fail(std::string_view label) const {
  // On a miss, the failure lists every labelled item with its window, to show what the frame did
  // contain.
  if (const gui::ui::ProbedItem* found = probe_->find(label)) return found;
  std::string known;
  for (const auto& item : probe_->items())
    if (!item.label.empty()) known += "\n  \"" + item.label + "\" in " + item.window;
  ADD_FAILURE() << "no item \"" << label << "\" in the last frame; the items with labels are:" << known;
  return nullptr;
}

bool UiDriver::at_item(std::string_view label, const std::function<void(ImVec2)>& act) {
  if (!need_body()) return false;
  const gui::ui::ProbedItem* found = find_or_fail(label);
  if (found == nullptr) return false;
  // Every action aims at the centre of the item.
  act(found->centre());
  return true;
}

bool UiDriver::click(std::string_view label, ImGuiMouseButton button) {
  return at_item(label, [&](ImVec2 centre) { click_at(centre, button); });
}

bool UiDriver::click(ImGuiID id, ImGuiMouseButton button) {
  if (!need_body()) return false;
  const gui::ui::ProbedItem* found = probe_->find(id);
  if (found == nullptr) {
    ADD_FAILURE() << "no item with id " << id << " in the last frame";
    return false;
  }
  click_at(found->centre(), button);
  return true;
}

void UiDriver::click_at(ImVec2 pos, ImGuiMouseButton button) {
  if (!need_body()) return;
  move_to(pos);
  press_and_release(button);
}

bool UiDriver::double_click(std::string_view label) {
  return at_item(label, [&](ImVec2 centre) { double_click_at(centre); });
}

void UiDriver::double_click_at(ImVec2 pos) {
  if (!need_body()) return;
  move_to(pos);
  press_and_release(ImGuiMouseButton_Left);
  // The second press follows at once, inside the double-click time.
  io().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
  run_frame();
  io().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
  run_frame();
  run_frame();
  // Marks this as the latest press, so a following click first waits out the double-click time
  // instead of joining this double click.
  last_press_ = time_;
}

bool UiDriver::hover(std::string_view label) {
  return at_item(label, [&](ImVec2 centre) { hover_at(centre); });
}

void UiDriver::hover_at(ImVec2 pos) {
  if (!need_body()) return;
  move_to(pos);
  run_frame();
}

void UiDriver::wheel(float lines, std::optional<ImVec2> at) {
  if (!need_body()) return;
  if (at) move_to(*at);
  // Vertical wheel only; in ImGui a negative amount scrolls down.
  io().AddMouseWheelEvent(0, lines);
  run_frame();
  run_frame();
}

void UiDriver::type(std::string_view utf8) {
  if (!need_body()) return;
  // All the characters arrive in one frame; type_keys splits them when each one must arrive on its
  // own.
  io().AddInputCharactersUTF8(std::string(utf8).c_str());
  run_frame();
  run_frame();
}

void UiDriver::type_keys(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the byte count: 0xE2 starts a three-byte character, which is sent as one
    // chunk.
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    type(utf8.substr(i, n));
    i += n;
  }
}

void UiDriver::key(ImGuiKey key, ImGuiKeyChord mods) {
  if (!need_body()) return;
  const ImGuiKey modifiers[] = {ImGuiMod_Ctrl, ImGuiMod_Shift, ImGuiMod_Alt, ImGuiMod_Super};
  // Modifiers go down before the key and come up after it, like a chord pressed by hand.
  for (ImGuiKey m : modifiers)
    if (mods & m) io().AddKeyEvent(m, true);
  io().AddKeyEvent(key, true);
  run_frame();
  io().AddKeyEvent(key, false);
  for (ImGuiKey m : modifiers)
    if (mods & m) io().AddKeyEvent(m, false);
  run_frame();
  // Two frames after release, so whatever the key changed shows in the draw data.
  run_frame();
}

void UiDriver::set_clipboard(std::string_view text) { clipboard_ = std::string(text); }

std::string UiDriver::clipboard() const { return clipboard_; }

void UiDriver::paste(std::string_view text) {
  set_clipboard(text);
  // The paste goes through ImGui's own Ctrl+V handling, which reads the driver's clipboard.
  key(ImGuiKey_V, ImGuiMod_Ctrl);
}

// --- Queries ---

std::optional<gui::ui::ProbedItem> UiDriver::item(std::string_view label) const {
  // Unlike find_or_fail, a missing item adds no failure, so tests can check that something is
  // absent.
  if (const gui::ui::ProbedItem* found = probe_->find(label)) return *found;
  return std::nullopt;
}

std::optional<gui::ui::ProbedItem> UiDriver::item(ImGuiID id) const {
  if (const gui::ui::ProbedItem* found = probe_->find(id)) return *found;
  return std::nullopt;
}

std::optional<DrawnText> UiDriver::text(std::string_view piece) const {
  for (const DrawnText& t : texts_)
    if (t.text.find(piece) != std::string::npos) return t;
  return std::nullopt;
}

std::string UiDriver::all_text() const {
  std::string out;
  for (const DrawnText& t : texts_) out += t.text + "\n";
  return out;
}

std::vector<DrawnRect> UiDriver::rects_of(ImU32 colour) const {
  std::vector<DrawnRect> out;
  for (const DrawnRect& r : rects_)
    if (r.colour == colour && r.filled) out.push_back(r);
  return out;
}

}  // namespace ostrel::test
