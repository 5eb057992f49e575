/*
 * Checks that images are loaded from the embedded assets by URI. image() returns nothing until
 * install_image_loaders is given a TextureUploader. After that it decodes a picture, uploads it
 * once and returns the same texture on later calls. uninstall_image_loaders releases what was
 * uploaded, and image() returns nothing again. RecordingUploader numbers textures from 1 and keeps
 * copies of the pixels and the released ids. The other tests call decode_embedded_image directly.
 */
#include "ui/assets/images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/assets/embedded_assets.h"

namespace ostrel::gui::ui {
namespace {

// Hands out numbered textures and remembers what it was given.
class RecordingUploader final : public TextureUploader {
 public:
  // Copies width × height × 4 bytes. The returned id is the upload count, so the first upload gets
  // 1 and the id is never 0.
  std::optional<ImTextureID> upload_rgba(const unsigned char* pixels, int width, int height) override {
    uploads.push_back(
        {width, height, std::vector<unsigned char>(pixels, pixels + static_cast<size_t>(width) * height * 4)});
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(uploads.size()));
  }
  void release(ImTextureID id) override { released.push_back(reinterpret_cast<intptr_t>(id)); }

  struct Upload {
    int width, height;
    std::vector<unsigned char> rgba;
  };
  std::vector<Upload> uploads;
  std::vector<intptr_t> released;
};

TEST(Images, PicturesAreDecodedAndUploadedOnceByTheirUri) {
  RecordingUploader uploader;
  EXPECT_FALSE(image("bytes://../../assets/qx-icon.png").has_value());  // nothing installed yet
  install_image_loaders(&uploader);

  const auto logo = image("bytes://../../assets/qx-icon.png");
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->size.x, 256);
  EXPECT_EQ(logo->size.y, 256);
  const auto again = image("bytes://../../assets/qx-icon.png");
  ASSERT_TRUE(again.has_value());
  // The same id, together with the upload count checked below, shows the second call reused the
  // first upload.
  EXPECT_EQ(again->id, logo->id);

  const auto wave = image("bytes://../../assets/emoji/1f44b.png");
  ASSERT_TRUE(wave.has_value());
  EXPECT_EQ(wave->size.x, 72);
  EXPECT_EQ(wave->size.y, 72);
  EXPECT_FALSE(image("bytes://../../assets/emoji/nothing.png").has_value());
  // An unknown URI gives nothing on both calls and uploads nothing, so only the logo and the wave
  // are uploaded.
  EXPECT_FALSE(image("bytes://../../assets/emoji/nothing.png").has_value());
  ASSERT_EQ(uploader.uploads.size(), 2u);

  // The logo: opaque blue in its middle, transparent in its very corner.
  const auto& px = uploader.uploads[0].rgba;
  // Indexes the 256-wide RGBA buffer; (200, 128) is at (128 × 256 + 200) × 4 = 131872.
  const auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 256 + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0);
  EXPECT_EQ(at(200, 128)[3], 255);
  EXPECT_GT(at(200, 128)[2], 180);  // blue

  uninstall_image_loaders();
  // One release for each of the two uploads.
  EXPECT_EQ(uploader.released.size(), 2u);
  EXPECT_FALSE(image("bytes://../../assets/qx-icon.png").has_value());
}

TEST(Images, EveryEmojiPictureIsA72PixelSquareWithAPicture) {
  int pictures = 0;
  for (const EmbeddedAsset& asset : embedded_asset_table()) {
    if (!asset.name.starts_with("emoji/")) continue;
    ++pictures;
    const auto pic = decode_embedded_image(std::string(kAssetUriPrefix) + std::string(asset.name));
    ASSERT_TRUE(pic.has_value()) << asset.name;
    EXPECT_EQ(pic->width, 72) << asset.name;
    EXPECT_EQ(pic->height, 72) << asset.name;
    int opaque = 0;
    // Starting at 3 and stepping by 4 visits only the alpha bytes.
    for (size_t i = 3; i < pic->rgba.size(); i += 4) opaque += pic->rgba[i] > 200 ? 1 : 0;
    // 72 × 72 / 10 is 518 in integer arithmetic, so more than 518 pixels must be opaque.
    EXPECT_GT(opaque, 72 * 72 / 10) << asset.name;  // something is drawn
    EXPECT_EQ(pic->rgba[3], 0) << asset.name;       // the corner is see-through
  }
  // 31 is the number of editor emoji listed in the embedded asset test.
  EXPECT_GE(pictures, 31);
}

TEST(Images, EmbeddedPicturesDecodeToTheirSizes) {
  const auto gear = decode_embedded_image("bytes://../../assets/emoji/2699.png");
  ASSERT_TRUE(gear.has_value());
  EXPECT_EQ(gear->width, 72);
  EXPECT_EQ(gear->height, 72);
  // 72 × 72 × 4 = 20736 bytes.
  EXPECT_EQ(gear->rgba.size(), 72u * 72 * 4);
  // The font file is an asset but not an image, so decoding it fails.
  EXPECT_FALSE(decode_embedded_image("bytes://../../assets/fonts/DejaVuSans.ttf").has_value());
}

}  // namespace
}  // namespace ostrel::gui::ui
