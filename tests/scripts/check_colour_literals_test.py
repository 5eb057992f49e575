"""Tests of scripts/check_colour_literals.py on small trees: each way of writing a colour
outside the palette fails the check, the palette itself and the forms that make no colour pass."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check_colour_literals.py")

PALETTE = """inline constexpr ImU32 kAccent = hex(0x2A6FDB);
inline constexpr ImU32 kHalo = hex(0xF26614, 55);
"""


def check(files):
    """Runs the check on a tree holding the palette and `files` (path under ui/: text)."""
    with tempfile.TemporaryDirectory() as root:
        ui = os.path.join(root, "ostrel-gui", "src", "ui")
        for path, text in {"kit/palette.h": PALETTE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(ui, path)), exist_ok=True)
            with open(os.path.join(ui, path), "w", encoding="utf-8") as f:
                f.write(text)
        run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return run.returncode, [line for line in run.stdout.splitlines() if "palette.h)" in line]


class ColourLiterals(unittest.TestCase):
    def test_a_colour_outside_the_palette_fails(self):
        cases = [
            # file under ui/, the line that makes a colour
            ("screens/card.cpp", "const ImU32 c = 0x2A6FDB;"),
            ("screens/card.cpp", "const ImU32 c = 0xFF2A6FDBu;"),
            ("screens/card.cpp", "const ImU32 c = 0x2A'6F'DB;"),
            ("windows/host.cpp", "fill(palette::hex(0x141414));"),
            ("windows/host.cpp", "fill(hex(0, 255));"),
            ("windows/host.cpp", "fill(hex(0x000000, (fill >> IM_COL32_A_SHIFT) & 0xFF));"),
            ("main_window/sidebar.cpp", "Push(ImGuiCol_Text, IM_COL32(20, 20, 20, 255));"),
            ("main_window/sidebar.cpp", "Push(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));"),
            ("main_window/sidebar.cpp", "Push(ImGuiCol_Text, IM_COL32(\n    0, 0, 0, 1));"),
            ("rules/tone.h", "Push(ImGuiCol_Text, IM_COL32_WHITE);"),
            ("kit/widgets.cpp", "colors[ImGuiCol_Text] = ImVec4(0.1f, 0.2f, 0.3f, 1.0f);"),
            ("kit/widgets.cpp", "colors[ImGuiCol_Text] = ImVec4{0, 0, 0, 1};"),
            ("kit/theme.cpp", "const ImU32 c = ImColor(10, 20, 30);"),
            ("screens/message.cpp", "static const ImVec4 kTint(0.1f, 0.2f, 0.3f, 1.0f);"),
            ("screens/message.cpp", "const ImVec4 tint{0.1f, 0.2f, 0.3f, 1.0f};"),
            ("screens/message.cpp", "const ImColor tint = {10, 20, 30};"),
            ("assets/images.cpp", "const ImU32 c = hex(0xE6EBF2);"),
        ]
        for path, line in cases:
            with self.subTest(line=line):
                result, said = check({path: "namespace x {\n" + line + "\n}\n"})
                self.assertEqual(result, 1, said)
                self.assertEqual(len(said), 1, said)
                self.assertTrue(said[0].startswith(f"ostrel-gui/src/ui/{path}:2: "), said)

    def test_the_palette_and_forms_without_a_colour_pass(self):
        lines = [
            "const ImU32 c = palette::kAccent;",
            "const ImU32 c = palette::with_alpha(palette::kShadow, 30);",
            "Push(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));",
            "Push(ImGuiCol_ChildBg, palette::hex(0, 0));",
            "const uint8_t a = (fill >> IM_COL32_A_SHIFT) & 0xFF;",
            "if ((fill & IM_COL32_A_MASK) == 0) return;",
            "const widgets::Picture smile{uri, ImVec2(16, 16), 0x1F60A};",
            "const char32_t last = 0x10FFFF0;",
            "return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);",
            "const ImVec4 none = ImVec4(0, 0, 0, 0);",
            "ImVec4 to_vec4(Rgba c);",
            "const ImVec4 clear{0, 0, 0, 0};",
        ]
        result, said = check({"kit/widgets.cpp": "\n".join(lines) + "\n"})
        self.assertEqual(result, 0, said)

    def test_several_colours_on_one_line_are_each_named(self):
        result, said = check({"kit/widgets.cpp": "const Ring r[] = {{0.5f, hex(0xF26614, 55)}, {0.3f, hex(0xFB8E24, 78)}};\n"})
        self.assertEqual(result, 1)
        self.assertEqual(len(said), 2, said)


if __name__ == "__main__":
    unittest.main()
