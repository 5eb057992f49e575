// The Vulkan renderer (on Linux without a GPU: Mesa's lavapipe).
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_vulkan.h>

#define GLFW_INCLUDE_NONE
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <vulkan/vulkan.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/runner/glfw_errors.h"
#include "ui/runner/render_backend.h"

namespace ostrel::gui::ui {
namespace {

// Two swapchain images are the least asked of the helper, both at creation and after every resize.
constexpr uint32_t kMinImageCount = 2;
// The descriptor pool holds one combined image sampler per uploaded texture plus one. upload_rgba
// refuses once this many textures are held.
constexpr uint32_t kMaxTextures = 256;

// The first failure the toolkit's Vulkan backend reported (it has no other error channel).
std::atomic<int> g_backend_failure{VK_SUCCESS};

// The toolkit's Vulkan backend calls this with each result it checks. Only negative codes are
// errors, and the compare-exchange keeps the first one, so later failures do not overwrite it.
// prepare resets the value, and init and render turn it into an error.
void on_backend_result(VkResult result) {
  if (result < 0) {
    int expected = VK_SUCCESS;
    g_backend_failure.compare_exchange_strong(expected, result);
  }
}

core::Error vk_error(const char* what, VkResult result) {
  return core::make_error(fmt::format("Vulkan: {} (VkResult {})", what, static_cast<int>(result)));
}

bool has_extension(const std::vector<VkExtensionProperties>& list, const char* name) {
  for (const auto& p : list)
    if (std::strcmp(p.extensionName, name) == 0) return true;
  return false;
}

// The Vulkan objects behind one uploaded texture; destroy_texture frees whichever of them are set.
struct UploadedTexture {
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
};

class VulkanBackend final : public RenderBackend {
 public:
  // Creates the instance, device, queue and descriptor pool before the window exists. Each handle
  // is reset to null on failure, so shutdown, which checks each one, releases only what was made.
  core::Status prepare() override {
    g_backend_failure = VK_SUCCESS;
    // No client API: GLFW must not create an OpenGL context for a window drawn through Vulkan.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    if (!glfwVulkanSupported()) return core::make_error(with_glfw_error("Vulkan недоступен"));

    uint32_t glfw_count = 0;
    // GLFW lists the surface extensions the instance needs to draw into its windows; null means
    // the driver cannot present to windows.
    const char** glfw_extensions = glfwGetRequiredInstanceExtensions(&glfw_count);
    if (glfw_extensions == nullptr)
      return core::make_error(with_glfw_error("Vulkan: драйвер не умеет выводить в окно"));
    std::vector<const char*> extensions(glfw_extensions, glfw_extensions + glfw_count);

    uint32_t count = 0;
    // The usual two-call pattern: first the count, then the data into a vector of that size.
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());

    VkInstanceCreateInfo instance_info{};
    instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
#ifdef VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME
    // Where the loader offers portability enumeration, it is enabled together with its flag, so
    // portability implementations are also listed among the devices.
    if (has_extension(available, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME)) {
      extensions.push_back(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
      instance_info.flags |= VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR;
    }
#endif
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "Velisto";
    app.apiVersion = VK_API_VERSION_1_0;
    instance_info.pApplicationInfo = &app;
    instance_info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    instance_info.ppEnabledExtensionNames = extensions.data();
    if (VkResult r = vkCreateInstance(&instance_info, nullptr, &instance_); r != VK_SUCCESS) {
      instance_ = VK_NULL_HANDLE;
      return vk_error("не удалось создать экземпляр", r);
    }

    // A device with a queue family that draws and presents; a discrete GPU first.
    uint32_t gpu_count = 0;
    vkEnumeratePhysicalDevices(instance_, &gpu_count, nullptr);
    std::vector<VkPhysicalDevice> gpus(gpu_count);
    // The second call is skipped when there are no devices, which leaves the vector empty and
    // leads to the no-device error below.
    if (gpu_count > 0) vkEnumeratePhysicalDevices(instance_, &gpu_count, gpus.data());
    // Pass 0 looks only at discrete GPUs and pass 1 at all devices; the outer condition stops once
    // a device is found. Within a device, the first queue family that both draws and presents to
    // GLFW windows wins.
    for (int pass = 0; pass < 2 && physical_ == VK_NULL_HANDLE; ++pass) {
      for (VkPhysicalDevice gpu : gpus) {
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(gpu, &props);
        if (pass == 0 && props.deviceType != VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU) continue;
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &families, nullptr);
        std::vector<VkQueueFamilyProperties> fam(families);
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &families, fam.data());
        for (uint32_t i = 0; i < families; ++i) {
          if ((fam[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) &&
              glfwGetPhysicalDevicePresentationSupport(instance_, gpu, i)) {
            physical_ = gpu;
            queue_family_ = i;
            break;
          }
        }
        if (physical_ != VK_NULL_HANDLE) break;
      }
    }
    if (physical_ == VK_NULL_HANDLE) return core::make_error("Vulkan: нет устройства, способного выводить в окно");

    vkEnumerateDeviceExtensionProperties(physical_, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> device_available(count);
    vkEnumerateDeviceExtensionProperties(physical_, nullptr, &count, device_available.data());
    std::vector<const char*> device_extensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    // Presenting needs the swapchain extension, so a device without it cannot be used here.
    if (!has_extension(device_available, VK_KHR_SWAPCHAIN_EXTENSION_NAME))
      return core::make_error("Vulkan: устройство не поддерживает swapchain");
#ifdef VK_KHR_PORTABILITY_SUBSET_EXTENSION_NAME
    // A device that offers the portability subset must have it enabled.
    if (has_extension(device_available, VK_KHR_PORTABILITY_SUBSET_EXTENSION_NAME))
      device_extensions.push_back(VK_KHR_PORTABILITY_SUBSET_EXTENSION_NAME);
#endif
    // One queue of the chosen family serves drawing, presenting and texture uploads.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue_info{};
    queue_info.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue_info.queueFamilyIndex = queue_family_;
    queue_info.queueCount = 1;
    queue_info.pQueuePriorities = &priority;
    VkDeviceCreateInfo device_info{};
    device_info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    device_info.queueCreateInfoCount = 1;
    device_info.pQueueCreateInfos = &queue_info;
    device_info.enabledExtensionCount = static_cast<uint32_t>(device_extensions.size());
    device_info.ppEnabledExtensionNames = device_extensions.data();
    if (VkResult r = vkCreateDevice(physical_, &device_info, nullptr, &device_); r != VK_SUCCESS) {
      device_ = VK_NULL_HANDLE;
      return vk_error("не удалось создать устройство", r);
    }
    vkGetDeviceQueue(device_, queue_family_, 0, &queue_);

    // Sized for kMaxTextures textures plus one set. The free-descriptor-set flag lets single sets
    // be given back again, as removing a texture does.
    const VkDescriptorPoolSize pool_size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kMaxTextures + 1};
    VkDescriptorPoolCreateInfo pool_info{};
    pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    pool_info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    pool_info.maxSets = kMaxTextures + 1;
    pool_info.poolSizeCount = 1;
    pool_info.pPoolSizes = &pool_size;
    if (VkResult r = vkCreateDescriptorPool(device_, &pool_info, nullptr, &pool_); r != VK_SUCCESS) {
      pool_ = VK_NULL_HANDLE;
      return vk_error("не удалось создать пул дескрипторов", r);
    }
    return {};
  }

  // Needs prepare to have succeeded: the surface comes from its instance and must be presentable
  // by the chosen queue family.
  core::Status init(GLFWwindow* window) override {
    window_ = window;
    if (VkResult r = glfwCreateWindowSurface(instance_, window, nullptr, &surface_); r != VK_SUCCESS) {
      surface_ = VK_NULL_HANDLE;
      return core::make_error(
          with_glfw_error(fmt::format("Vulkan: не удалось создать поверхность окна ({})", static_cast<int>(r))));
    }
    VkBool32 supported = VK_FALSE;
    vkGetPhysicalDeviceSurfaceSupportKHR(physical_, queue_family_, surface_, &supported);
    if (supported != VK_TRUE) return core::make_error("Vulkan: устройство не выводит в это окно");

    // The helper is given these formats in order of preference with the sRGB nonlinear colour
    // space. It is also given FIFO present mode, which every Vulkan implementation supports.
    wd_.Surface = surface_;
    const VkFormat formats[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8_UNORM,
                                VK_FORMAT_R8G8B8_UNORM};
    wd_.SurfaceFormat = ImGui_ImplVulkanH_SelectSurfaceFormat(physical_, surface_, formats, IM_ARRAYSIZE(formats),
                                                              VK_COLORSPACE_SRGB_NONLINEAR_KHR);
    const VkPresentModeKHR modes[] = {VK_PRESENT_MODE_FIFO_KHR};
    wd_.PresentMode = ImGui_ImplVulkanH_SelectPresentMode(physical_, surface_, modes, IM_ARRAYSIZE(modes));
    // The helper makes the swapchain, render pass, framebuffers and per-frame objects at the
    // framebuffer's size.
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    ImGui_ImplVulkanH_CreateOrResizeWindow(instance_, physical_, device_, &wd_, queue_family_, nullptr, w, h,
                                           kMinImageCount);
    // Set before the swapchain check, so that shutdown destroys whatever the helper did create,
    // surface included.
    window_data_ready_ = true;
    if (wd_.Swapchain == VK_NULL_HANDLE) return core::make_error("Vulkan: не удалось создать swapchain");

    if (!ImGui_ImplGlfw_InitForVulkan(window, true)) return core::make_error("GLFW: не удалось подключить окно");
    glfw_ready_ = true;
    ImGui_ImplVulkan_InitInfo info{};
    info.Instance = instance_;
    info.PhysicalDevice = physical_;
    info.Device = device_;
    info.QueueFamily = queue_family_;
    info.Queue = queue_;
    info.DescriptorPool = pool_;
    info.Subpass = 0;
    info.MinImageCount = kMinImageCount;
    info.ImageCount = wd_.ImageCount;
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    // Routes every result the toolkit backend checks into g_backend_failure, which is checked
    // right after Init and after each frame.
    info.CheckVkResultFn = on_backend_result;
    if (!ImGui_ImplVulkan_Init(&info, wd_.RenderPass))
      return core::make_error("Vulkan: не удалось запустить отрисовку");
    vulkan_ready_ = true;
    // Init may report success while a checked call inside it failed; the recorded failure surfaces
    // here.
    if (g_backend_failure != VK_SUCCESS)
      return vk_error("ошибка отрисовки", static_cast<VkResult>(g_backend_failure.load()));
    return {};
  }

  void new_frame() override {
    ImGui_ImplVulkan_NewFrame();
    ImGui_ImplGlfw_NewFrame();
  }

  core::Status render(ImDrawData* draw_data, const float clear[4]) override {
    // A swapchain reported out of date or suboptimal is rebuilt at the start of the next render. A
    // zero-sized framebuffer, as for a minimized window, postpones the rebuild and draws nothing.
    if (rebuild_) {
      int w = 0, h = 0;
      glfwGetFramebufferSize(window_, &w, &h);
      if (w <= 0 || h <= 0) return {};
      ImGui_ImplVulkan_SetMinImageCount(kMinImageCount);
      ImGui_ImplVulkanH_CreateOrResizeWindow(instance_, physical_, device_, &wd_, queue_family_, nullptr, w, h,
                                             kMinImageCount);
      // The helper recreated the images, so the acquired index starts over.
      wd_.FrameIndex = 0;
      rebuild_ = false;
    }
    if (draw_data->DisplaySize.x <= 0 || draw_data->DisplaySize.y <= 0) return {};
    // The clear colour goes through wd_.ClearValue, which frame_render hands to the render pass.
    for (int i = 0; i < 4; ++i) wd_.ClearValue.color.float32[i] = clear[i];
    if (core::Status st = frame_render(draw_data); !st.ok()) return st;
    if (core::Status st = frame_present(); !st.ok()) return st;
    if (g_backend_failure != VK_SUCCESS)
      return vk_error("ошибка отрисовки", static_cast<VkResult>(g_backend_failure.load()));
    return {};
  }

  // Waits for the device to go idle, then undoes init and prepare in reverse order, so no
  // destroyed object is still in use. Each step checks its handle or flag, so this runs after a
  // failed init, or a second time.
  void shutdown() override {
    if (device_ != VK_NULL_HANDLE) vkDeviceWaitIdle(device_);
    // Textures go while the toolkit backend is still up, since destroy_texture removes their sets
    // through it only when vulkan_ready_ is set.
    for (auto& [set, tex] : textures_) destroy_texture(set, tex);
    textures_.clear();
    if (sampler_ != VK_NULL_HANDLE) vkDestroySampler(device_, sampler_, nullptr);
    sampler_ = VK_NULL_HANDLE;
    if (upload_pool_ != VK_NULL_HANDLE) vkDestroyCommandPool(device_, upload_pool_, nullptr);
    upload_pool_ = VK_NULL_HANDLE;
    if (vulkan_ready_) ImGui_ImplVulkan_Shutdown();
    if (glfw_ready_) ImGui_ImplGlfw_Shutdown();
    vulkan_ready_ = glfw_ready_ = false;
    if (window_data_ready_) {
      ImGui_ImplVulkanH_DestroyWindow(instance_, device_, &wd_, nullptr);  // also the surface
      surface_ = VK_NULL_HANDLE;
    }
    window_data_ready_ = false;
    // A surface is still held here only when init failed before the helper took it over.
    if (surface_ != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance_, surface_, nullptr);
    surface_ = VK_NULL_HANDLE;
    // The pool, device and instance go last, each after everything made from it.
    if (pool_ != VK_NULL_HANDLE) vkDestroyDescriptorPool(device_, pool_, nullptr);
    pool_ = VK_NULL_HANDLE;
    if (device_ != VK_NULL_HANDLE) vkDestroyDevice(device_, nullptr);
    device_ = VK_NULL_HANDLE;
    if (instance_ != VK_NULL_HANDLE) vkDestroyInstance(instance_, nullptr);
    instance_ = VK_NULL_HANDLE;
  }

  std::optional<ImTextureID> upload_rgba(const unsigned char* pixels, int width, int height) override {
    // Needs the toolkit backend up for AddTexture. pixels must hold width*height*4 RGBA bytes, all
    // of which the memcpy below reads.
    if (!vulkan_ready_ || width <= 0 || height <= 0 || textures_.size() >= kMaxTextures) return std::nullopt;
    // Four bytes per pixel: a 100x50 image takes 20000 bytes in the staging buffer.
    const VkDeviceSize size = static_cast<VkDeviceSize>(width) * height * 4;
    UploadedTexture tex;
    VkBuffer staging = VK_NULL_HANDLE;
    VkDeviceMemory staging_memory = VK_NULL_HANDLE;
    // Every failure path goes through fail, which frees the staging buffer and whichever parts of
    // the texture exist. The handles start null, so nothing unmade is freed.
    const auto fail = [&]() -> std::optional<ImTextureID> {
      if (staging != VK_NULL_HANDLE) vkDestroyBuffer(device_, staging, nullptr);
      if (staging_memory != VK_NULL_HANDLE) vkFreeMemory(device_, staging_memory, nullptr);
      destroy_texture(VK_NULL_HANDLE, tex);
      return std::nullopt;
    };

    VkImageCreateInfo image_info{};
    image_info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    image_info.imageType = VK_IMAGE_TYPE_2D;
    image_info.format = VK_FORMAT_R8G8B8A8_UNORM;
    image_info.extent = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    image_info.mipLevels = 1;
    image_info.arrayLayers = 1;
    image_info.samples = VK_SAMPLE_COUNT_1_BIT;
    // Optimal tiling cannot be written from the host directly, hence the staging buffer and the
    // copy command below.
    image_info.tiling = VK_IMAGE_TILING_OPTIMAL;
    image_info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    image_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    image_info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(device_, &image_info, nullptr, &tex.image) != VK_SUCCESS) return fail();
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device_, tex.image, &req);
    if (!allocate(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, tex.memory) ||
        vkBindImageMemory(device_, tex.image, tex.memory, 0) != VK_SUCCESS)
      return fail();

    VkImageViewCreateInfo view_info{};
    view_info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view_info.image = tex.image;
    view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view_info.format = VK_FORMAT_R8G8B8A8_UNORM;
    view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (vkCreateImageView(device_, &view_info, nullptr, &tex.view) != VK_SUCCESS) return fail();

    VkBufferCreateInfo buffer_info{};
    buffer_info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    buffer_info.size = size;
    buffer_info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    buffer_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(device_, &buffer_info, nullptr, &staging) != VK_SUCCESS) return fail();
    vkGetBufferMemoryRequirements(device_, staging, &req);
    // Host-visible, coherent memory lets the mapped copy reach the device without an explicit
    // flush.
    if (!allocate(req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging_memory) ||
        vkBindBufferMemory(device_, staging, staging_memory, 0) != VK_SUCCESS)
      return fail();
    void* mapped = nullptr;
    if (vkMapMemory(device_, staging_memory, 0, size, 0, &mapped) != VK_SUCCESS) return fail();
    std::memcpy(mapped, pixels, static_cast<size_t>(size));
    vkUnmapMemory(device_, staging_memory);

    // copy_to_image waits for the queue, so the staging buffer can be freed right after it.
    if (!copy_to_image(staging, tex.image, static_cast<uint32_t>(width), static_cast<uint32_t>(height))) return fail();
    vkDestroyBuffer(device_, staging, nullptr);
    vkFreeMemory(device_, staging_memory, nullptr);
    staging = VK_NULL_HANDLE;
    staging_memory = VK_NULL_HANDLE;

    // One sampler, made at the first upload, is shared by all textures.
    if (sampler_ == VK_NULL_HANDLE) {
      VkSamplerCreateInfo sampler_info{};
      sampler_info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
      sampler_info.magFilter = VK_FILTER_LINEAR;
      sampler_info.minFilter = VK_FILTER_LINEAR;
      sampler_info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
      sampler_info.addressModeU = sampler_info.addressModeV = sampler_info.addressModeW =
          VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
      sampler_info.minLod = -1000;
      sampler_info.maxLod = 1000;
      sampler_info.maxAnisotropy = 1.0f;
      if (vkCreateSampler(device_, &sampler_info, nullptr, &sampler_) != VK_SUCCESS) {
        sampler_ = VK_NULL_HANDLE;
        return fail();
      }
    }
    // The descriptor set serves both as the ImTextureID and as the key under which the texture's
    // objects are kept for release.
    VkDescriptorSet set = ImGui_ImplVulkan_AddTexture(sampler_, tex.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    if (set == VK_NULL_HANDLE) return fail();
    textures_.emplace(set, tex);
    return reinterpret_cast<ImTextureID>(set);
  }

  void release(ImTextureID id) override {
    // An id that was not uploaded here is ignored.
    const auto set = reinterpret_cast<VkDescriptorSet>(id);
    const auto it = textures_.find(set);
    if (it == textures_.end()) return;
    // Waits for the whole device, so a frame still drawing with the texture finishes before its
    // objects go.
    vkDeviceWaitIdle(device_);
    destroy_texture(set, it->second);
    textures_.erase(it);
  }

 private:
  // Takes the first memory type allowed by req.memoryTypeBits whose flags include all of flags.
  // For memoryTypeBits 0b0110, only types 1 and 2 are considered, and the first of them with the
  // flags wins. If that allocation fails, no other type is tried.
  bool allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags flags, VkDeviceMemory& out) {
    VkPhysicalDeviceMemoryProperties props;
    vkGetPhysicalDeviceMemoryProperties(physical_, &props);
    for (uint32_t i = 0; i < props.memoryTypeCount; ++i) {
      if ((req.memoryTypeBits & (1u << i)) && (props.memoryTypes[i].propertyFlags & flags) == flags) {
        VkMemoryAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        alloc.allocationSize = req.size;
        alloc.memoryTypeIndex = i;
        if (vkAllocateMemory(device_, &alloc, nullptr, &out) == VK_SUCCESS) return true;
        out = VK_NULL_HANDLE;
        return false;
      }
    }
    return false;
  }

  // Records one transfer, runs it on the shared queue and waits for it to finish, so every upload
  // completes before this returns. The transient pool is made at the first upload and kept until
  // shutdown.
  bool copy_to_image(VkBuffer buffer, VkImage image, uint32_t width, uint32_t height) {
    if (upload_pool_ == VK_NULL_HANDLE) {
      VkCommandPoolCreateInfo pool_info{};
      pool_info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
      pool_info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
      pool_info.queueFamilyIndex = queue_family_;
      if (vkCreateCommandPool(device_, &pool_info, nullptr, &upload_pool_) != VK_SUCCESS) {
        upload_pool_ = VK_NULL_HANDLE;
        return false;
      }
    }
    VkCommandBufferAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    alloc.commandPool = upload_pool_;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    if (vkAllocateCommandBuffers(device_, &alloc, &cmd) != VK_SUCCESS) return false;

    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cmd, &begin);

    // Moves the whole new image from the undefined layout to the transfer-destination layout; its
    // old contents need not be kept.
    VkImageMemoryBarrier to_copy{};
    to_copy.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    to_copy.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    to_copy.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    to_copy.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    to_copy.srcQueueFamilyIndex = to_copy.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    to_copy.image = image;
    to_copy.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_HOST_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1,
                         &to_copy);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(cmd, buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Copies the first barrier's image and range, then makes the written pixels visible to
    // fragment shaders in the read-only layout the descriptor set names.
    VkImageMemoryBarrier to_read = to_copy;
    to_read.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    to_read.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    to_read.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    to_read.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &to_read);
    bool ok = vkEndCommandBuffer(cmd) == VK_SUCCESS;
    if (ok) {
      VkSubmitInfo submit{};
      submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
      submit.commandBufferCount = 1;
      submit.pCommandBuffers = &cmd;
      // Waiting for the queue to go idle lets the command buffer be freed right after.
      ok = vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS && vkQueueWaitIdle(queue_) == VK_SUCCESS;
    }
    vkFreeCommandBuffers(device_, upload_pool_, 1, &cmd);
    return ok;
  }

  // Each handle is checked, so a half-built texture from fail is destroyed too. The set is removed
  // only while the toolkit backend is up, and tex is reset to null handles.
  void destroy_texture(VkDescriptorSet set, UploadedTexture& tex) {
    if (set != VK_NULL_HANDLE && vulkan_ready_) ImGui_ImplVulkan_RemoveTexture(set);
    if (tex.view != VK_NULL_HANDLE) vkDestroyImageView(device_, tex.view, nullptr);
    if (tex.image != VK_NULL_HANDLE) vkDestroyImage(device_, tex.image, nullptr);
    if (tex.memory != VK_NULL_HANDLE) vkFreeMemory(device_, tex.memory, nullptr);
    tex = {};
  }

  // Acquires the next image with this slot's semaphore and waits for the fence from that image's
  // previous use. It then records the draw data into the image's command buffer inside the render
  // pass and submits it, signalling the completion semaphore that present waits on.
  core::Status frame_render(ImDrawData* draw_data) {
    VkSemaphore acquired = wd_.FrameSemaphores[wd_.SemaphoreIndex].ImageAcquiredSemaphore;
    VkSemaphore complete = wd_.FrameSemaphores[wd_.SemaphoreIndex].RenderCompleteSemaphore;
    VkResult r = vkAcquireNextImageKHR(device_, wd_.Swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &wd_.FrameIndex);
    // Out of date or suboptimal marks the swapchain for rebuilding and skips presenting this
    // frame; nothing is recorded.
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
      rebuild_ = true;
      skip_present_ = true;
      return {};
    }
    if (r != VK_SUCCESS) return vk_error("не удалось получить кадр", r);
    skip_present_ = false;

    ImGui_ImplVulkanH_Frame* fd = &wd_.Frames[wd_.FrameIndex];
    if ((r = vkWaitForFences(device_, 1, &fd->Fence, VK_TRUE, UINT64_MAX)) != VK_SUCCESS)
      return vk_error("ожидание кадра", r);
    // The fence is reset only after the wait, and the submit below signals it again.
    vkResetFences(device_, 1, &fd->Fence);
    vkResetCommandPool(device_, fd->CommandPool, 0);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags |= VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if ((r = vkBeginCommandBuffer(fd->CommandBuffer, &begin)) != VK_SUCCESS) return vk_error("запись кадра", r);
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = wd_.RenderPass;
    pass.framebuffer = fd->Framebuffer;
    pass.renderArea.extent.width = static_cast<uint32_t>(wd_.Width);
    pass.renderArea.extent.height = static_cast<uint32_t>(wd_.Height);
    pass.clearValueCount = 1;
    pass.pClearValues = &wd_.ClearValue;
    vkCmdBeginRenderPass(fd->CommandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);
    ImGui_ImplVulkan_RenderDrawData(draw_data, fd->CommandBuffer);
    vkCmdEndRenderPass(fd->CommandBuffer);
    if ((r = vkEndCommandBuffer(fd->CommandBuffer)) != VK_SUCCESS) return vk_error("запись кадра", r);

    const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &acquired;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &fd->CommandBuffer;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &complete;
    if ((r = vkQueueSubmit(queue_, 1, &submit, fd->Fence)) != VK_SUCCESS) return vk_error("отправка кадра", r);
    return {};
  }

  core::Status frame_present() {
    // No present after a skipped acquire, or while a rebuild is pending.
    if (rebuild_ || skip_present_) return {};
    VkSemaphore complete = wd_.FrameSemaphores[wd_.SemaphoreIndex].RenderCompleteSemaphore;
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &complete;
    info.swapchainCount = 1;
    info.pSwapchains = &wd_.Swapchain;
    info.pImageIndices = &wd_.FrameIndex;
    const VkResult r = vkQueuePresentKHR(queue_, &info);
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
      rebuild_ = true;
      return {};
    }
    if (r != VK_SUCCESS) return vk_error("вывод кадра", r);
    // The semaphore slot advances only after a successful present; with 3 images the index runs 0,
    // 1, 2, 0.
    wd_.SemaphoreIndex = (wd_.SemaphoreIndex + 1) % wd_.ImageCount;
    return {};
  }

  GLFWwindow* window_ = nullptr;
  VkInstance instance_ = VK_NULL_HANDLE;
  VkPhysicalDevice physical_ = VK_NULL_HANDLE;
  uint32_t queue_family_ = 0;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkDescriptorPool pool_ = VK_NULL_HANDLE;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkSampler sampler_ = VK_NULL_HANDLE;
  VkCommandPool upload_pool_ = VK_NULL_HANDLE;
  // The toolkit helper's swapchain state: surface, format, images, frames and semaphores.
  ImGui_ImplVulkanH_Window wd_;
  // Uploaded textures by descriptor set, freed on release or shutdown.
  std::map<VkDescriptorSet, UploadedTexture> textures_;
  // These flags record which parts exist, so shutdown and destroy_texture touch only those.
  bool window_data_ready_ = false;
  bool glfw_ready_ = false;
  bool vulkan_ready_ = false;
  // rebuild_ asks render to recreate the swapchain, and skip_present_ stops frame_present after an
  // acquire that drew nothing.
  bool rebuild_ = false;
  bool skip_present_ = false;
};

}  // namespace

std::unique_ptr<RenderBackend> make_vulkan_backend() { return std::make_unique<VulkanBackend>(); }

}  // namespace ostrel::gui::ui
