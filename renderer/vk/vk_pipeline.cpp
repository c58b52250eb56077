// The render pass, the texture binding layout, the sampler and the two pipelines.
#include "renderer/vk/vk_spirv.h"
#include "renderer/vk/vk_state.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

// Textures the back end can hold at once; each owns one descriptor set.
enum { VK_MAX_IMAGES = 4096 };

// Makes one sampler from a filter choice and writes it to *out. vk_create_bindings uses it for
// vk.sampler, but it takes any output handle, so a sampler for another filter can be made without
// touching the shared one. On failure *out is null.
vkStatus_t vk_create_sampler(vkBackendState_t &vk, const vkTextureFilter_t &filter, VkSampler *out) {
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    // One setting drives both magnification and minification; the blend between mip levels is
    // chosen apart from it on the next line.
    sampler.magFilter = sampler.minFilter = filter.linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    sampler.mipmapMode = filter.mipLinear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sampler.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    // Without mip levels only the full-size picture is read (a quarter level keeps the choice
    // between magnified and minified to the filter above).
    sampler.maxLod = filter.mipmaps ? VK_LOD_CLAMP_NONE : 0.25f;
    // Vulkan forbids turning anisotropy on without the device feature, so the request is dropped
    // quietly when vk.samplerAnisotropy is false. The degree is capped by the device limit as
    // well: a limit of 8 gives 8, a limit of 64 gives 16.
    if (filter.anisotropic && vk.samplerAnisotropy) {
        sampler.anisotropyEnable = VK_TRUE;
        sampler.maxAnisotropy = std::min(16.0f, vk.properties.limits.maxSamplerAnisotropy);
    }
    VkResult result = vk.fn.vkCreateSampler(vk.device, &sampler, nullptr, out);
    // Vulkan's error codes are negative. The handle is undefined after a failed create, so it is
    // nulled before VK_CHECK can leave the function; vk_destroy_pipelines decides by a null test
    // whether there is a sampler to destroy.
    if (result < 0)
        *out = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

// Describes a frame as one subpass with a colour and a depth attachment, and stores the result in
// vk.renderPass. It has to run before vk_create_pipelines, because vk_build_pipeline ties each
// pipeline to this render pass.
vkStatus_t vk_create_render_pass(vkBackendState_t &vk) {
    VkAttachmentDescription attachments[2]{};
    attachments[0].format = vk.surfaceFormat.format;
    attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // An undefined initial layout lets the driver throw away the old contents, which costs nothing
    // here because the attachment is cleared on load anyway.
    attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // The frame is copied out to the window and, on request, to the read-back buffer.
    attachments[0].finalLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    attachments[1].format = vk.depthFormat;
    attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[1].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    // Depth is needed just within the pass and is cleared at the start of the next one, so it is
    // not written back at the end.
    attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The stencil part is cleared so that marks from an earlier frame cannot let pixels through; a
    // format without stencil has nothing to clear.
    attachments[1].stencilLoadOp =
        vk_format_has_stencil(vk.depthFormat) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachments[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[1].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

    VkAttachmentReference colorRef{ 0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL };
    VkAttachmentReference depthRef{ 1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL };
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colorRef;
    subpass.pDepthStencilAttachment = &depthRef;

    // Both frames in flight draw into the same colour copy and depth buffer: a frame waits for
    // the previous frame's copies out of the colour image and its depth writes.
    VkSubpassDependency deps[2]{};
    deps[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    deps[0].dstSubpass = 0;
    // Transfer covers the earlier frame's copy out of the colour image, the other two stages its
    // colour and depth writes.
    deps[0].srcStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                           VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    // The transfer read is absent from the access mask on purpose: a write after a read needs the
    // stages ordered, but there is no written data to make visible.
    deps[0].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    // The early fragment tests must wait too, since that is the stage in which the depth
    // attachment is cleared on load.
    deps[0].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                           VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    deps[0].dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                            VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    // The second dependency makes the finished colour visible to the copy that follows the pass.
    // Depth has no part in it, as its contents are not stored.
    deps[1].srcSubpass = 0;
    deps[1].dstSubpass = VK_SUBPASS_EXTERNAL;
    deps[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    deps[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    deps[1].dstStageMask = VK_PIPELINE_STAGE_TRANSFER_BIT;
    deps[1].dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;

    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = deps;
    VK_CHECK(vk, vk.fn.vkCreateRenderPass(vk.device, &info, nullptr, &vk.renderPass));
    return vkStatus_t::Ok;
}

// Creates what the pipelines need to reach their textures, in order of dependence: the set layout,
// the descriptor pool, the shared sampler, then the two pipeline layouts built on the set layout.
// A failure part way leaves the earlier objects in vk, where vk_destroy_pipelines finds them.
static vkStatus_t vk_create_bindings(vkBackendState_t &vk) {
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    layout.bindingCount = 1;
    layout.pBindings = &binding;
    VK_CHECK(vk, vk.fn.vkCreateDescriptorSetLayout(vk.device, &layout, nullptr, &vk.imageLayout));

    // Each set holds one descriptor, so the number of descriptors and the number of sets are the
    // same limit and have to change together.
    VkDescriptorPoolSize size{ VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_MAX_IMAGES };
    VkDescriptorPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    pool.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;   // images come and go one by one
    pool.maxSets = VK_MAX_IMAGES;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    VK_CHECK(vk, vk.fn.vkCreateDescriptorPool(vk.device, &pool, nullptr, &vk.descriptorPool));

    if (vkStatus_t st = vk_create_sampler(vk, vk.desc.textureFilter, &vk.sampler); st != vkStatus_t::Ok)
        return st;

    // The same set layout fills both slots, so a texture's descriptor set can be bound as set 0 or
    // as set 1. The picture layout uses the first entry, the world layout both.
    VkDescriptorSetLayout sets[2] = { vk.imageLayout, vk.imageLayout };
    // Two floats make 8 bytes of push constants here and seventeen make 68 for the world, below
    // the 128 bytes that every Vulkan device must offer. As the ranges differ, the two layouts are
    // not compatible in Vulkan's sense, and sets bound through one must be bound again for the
    // other.
    VkPushConstantRange picturePush{ VK_SHADER_STAGE_VERTEX_BIT, 0, 2 * sizeof(float) };
    VkPushConstantRange worldPush{ VK_SHADER_STAGE_VERTEX_BIT, 0, 17 * sizeof(float) };   // the matrix, the colour scale
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = 1;
    info.pSetLayouts = sets;
    info.pushConstantRangeCount = 1;
    info.pPushConstantRanges = &picturePush;
    VK_CHECK(vk, vk.fn.vkCreatePipelineLayout(vk.device, &info, nullptr, &vk.pictureLayout));
    info.setLayoutCount = 2;   // the texture, then the lightmap
    info.pPushConstantRanges = &worldPush;
    VK_CHECK(vk, vk.fn.vkCreatePipelineLayout(vk.device, &info, nullptr, &vk.worldLayout));
    return vkStatus_t::Ok;
}

// What sets one pipeline apart from another; the rest is fixed in vk_build_pipeline. The pointers
// are borrowed and need to last just until vk_create_pipeline returns.
struct vkPipelineDef_t {
    const vkSpirv_t *vert, *frag;
    VkPipelineLayout layout;
    const VkVertexInputBindingDescription *binding;
    const VkVertexInputAttributeDescription *attributes;
    uint32_t numAttributes;
    vkDrawState_t state;
};

// Wraps SPIR-V in a shader module that vk_create_pipeline owns and destroys. On failure *module is
// null, so the clean-up there can test it.
static vkStatus_t vk_create_shader(vkBackendState_t &vk, const vkSpirv_t &code, VkShaderModule *module) {
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants the size in bytes, although pCode points to 32-bit words.
    info.codeSize = code.bytes;
    info.pCode = code.code;
    VkResult result = vk.fn.vkCreateShaderModule(vk.device, &info, nullptr, module);
    if (result < 0)
        *module = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

// Turns a definition and two live shader modules into a pipeline. It reads vk.renderPass,
// vk.depthFormat and vk.pipelineCache, so those must be settled first. The create structures are
// locals linked by pointers, and all have to stay in scope until the create call at the end.
static vkStatus_t vk_build_pipeline(vkBackendState_t &vk, const vkPipelineDef_t &def, VkShaderModule vert,
                                    VkShaderModule frag, VkPipeline *pipeline) {
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vert;
    stages[0].pName = "main";
    // The copy carries over the structure type and the entry point name; just the stage and the
    // module differ.
    stages[1] = stages[0];
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = frag;
    // The alpha test is the fragment shader's constant 0, so each test is a pipeline of its own
    // and a draw without one pays nothing for it.
    // So is the lightmap: most surfaces of a vertex-lit map have none, and read one picture.
    const int32_t constants[2] = { def.state.alphaTest, def.state.lightmap ? 1 : 0 };
    // Each entry is constant id, byte offset, size. Alpha test 2 with a lightmap gives the array {
    // 2, 1 }: constant 0 reads bytes 0 to 3 and gets 2, constant 1 reads bytes 4 to 7 and gets 1.
    // The offsets must follow the order of the array above.
    const VkSpecializationMapEntry entries[2] = { { 0, 0, sizeof(int32_t) }, { 1, sizeof(int32_t), sizeof(int32_t) } };
    VkSpecializationInfo specialization{};
    specialization.mapEntryCount = 2;
    specialization.pMapEntries = entries;
    specialization.dataSize = sizeof(constants);
    specialization.pData = constants;
    // The shader is recognised by its address, so def.frag has to point at vk_spirv_world_frag
    // itself and not at a copy. For the picture shader the alpha test and lightmap fields of the
    // state have no effect.
    if (def.frag == &vk_spirv_world_frag)
        stages[1].pSpecializationInfo = &specialization;

    VkPipelineVertexInputStateCreateInfo input{};
    input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = def.binding;
    input.vertexAttributeDescriptionCount = def.numAttributes;
    input.pVertexAttributeDescriptions = def.attributes;

    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Just the counts are fixed. The rectangles may stay null because both are dynamic state,
    // which in turn means they must be set in the command buffer before a draw.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    // Lines need the device's non-solid fill; without it a wireframe state draws filled.
    raster.polygonMode = def.state.wireframe && vk.fillModeNonSolid ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    raster.cullMode = def.state.cull;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    if (def.state.polygonOffset) {
        // Depth grows away from the viewer, so a negative bias pulls a decal in front of its wall.
        raster.depthBiasEnable = VK_TRUE;
        // The constant factor counts in the smallest depth steps the format can resolve, the slope
        // factor in the polygon's steepest depth change per pixel. A face whose depth changes by
        // 0.002 per pixel is pulled forward by 0.002 plus one such step, so steep faces get the
        // larger shift they need.
        raster.depthBiasConstantFactor = -1.0f;
        raster.depthBiasSlopeFactor = -1.0f;
    }

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = def.state.depthTest;
    depth.depthWriteEnable = def.state.depthWrite;
    // Equal depth passes, so a further pass over the same geometry can draw on top of the first.
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    // With a depth format that has no stencil the test stays off, and the state draws as if it had
    // asked for none.
    if (def.state.stencil != VK_STENCIL_NONE && vk_format_has_stencil(vk.depthFormat)) {
        depth.stencilTestEnable = VK_TRUE;
        VkStencilOpState &op = depth.front;
        // Just the lowest stencil bit is used: it is compared, written and serves as the reference
        // value 1.
        op.compareMask = op.writeMask = op.reference = 1;
        op.failOp = op.depthFailOp = VK_STENCIL_OP_KEEP;
        // Marking sets the bit to 1 wherever the depth test passes; a hidden fragment takes
        // depthFailOp and leaves the bit alone. Any other stencil state draws where the bit is
        // already 1 and writes nothing, so several such draws can share one mark.
        if (def.state.stencil == VK_STENCIL_MARK) {
            op.compareOp = VK_COMPARE_OP_ALWAYS;
            op.passOp = VK_STENCIL_OP_REPLACE;
        } else {
            op.compareOp = VK_COMPARE_OP_EQUAL;
            op.passOp = VK_STENCIL_OP_KEEP;
            op.writeMask = 0;
        }
        // op refers to depth.front, so this copy must come after the branches above. Both faces
        // then act alike, whatever the cull mode lets through.
        depth.back = op;
    }

    VkPipelineColorBlendAttachmentState blendState{};
    blendState.blendEnable = def.state.blend;
    blendState.srcColorBlendFactor = def.state.srcBlend;
    blendState.dstColorBlendFactor = def.state.dstBlend;
    blendState.colorBlendOp = VK_BLEND_OP_ADD;
    // Alpha is blended with the same factors as colour; a draw state has no separate alpha
    // factors.
    blendState.srcAlphaBlendFactor = def.state.srcBlend;
    blendState.dstAlphaBlendFactor = def.state.dstBlend;
    blendState.alphaBlendOp = VK_BLEND_OP_ADD;
    blendState.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                VK_COLOR_COMPONENT_A_BIT;
    if ((def.state.blend && def.state.srcBlend == VK_BLEND_FACTOR_ZERO && def.state.dstBlend == VK_BLEND_FACTOR_ONE) ||
        def.state.stencil == VK_STENCIL_MARK) {
        // A blend that keeps what is there (a pass that only lays down depth) writes no colour
        // at all, which spares the rasteriser reading and blending every pixel it covers.
        blendState.blendEnable = VK_FALSE;
        // This also covers the marking pass, which is to leave its stencil bit and no colour
        // whatever blend the state asks for. Depth and stencil writes are not governed by this
        // mask and still happen.
        blendState.colorWriteMask = 0;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &blendState;

    // Viewport and scissor follow the swapchain, so a rebuild needs no new pipelines.
    VkDynamicState dynamics[] = { VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR };
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamics;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = def.layout;
    info.renderPass = vk.renderPass;
    // New pipelines are looked up in and added to vk.pipelineCache, which is how
    // vk_save_pipeline_cache later has something to write. A null cache is allowed and just means
    // no reuse.
    VkResult result = vk.fn.vkCreateGraphicsPipelines(vk.device, vk.pipelineCache, 1, &info, nullptr, pipeline);
    if (result < 0)
        *pipeline = VK_NULL_HANDLE;
    VK_CHECK(vk, result);
    return vkStatus_t::Ok;
}

// Makes both shader modules, builds the pipeline and destroys the modules again on every path, as
// Vulkan needs them just during creation. Each step runs if the one before it succeeded. When a
// shader fails, *pipeline is not touched, so a caller that relies on null must set it first.
static vkStatus_t vk_create_pipeline(vkBackendState_t &vk, const vkPipelineDef_t &def, VkPipeline *pipeline) {
    VkShaderModule vert = VK_NULL_HANDLE, frag = VK_NULL_HANDLE;
    vkStatus_t s = vk_create_shader(vk, *def.vert, &vert);
    if (s == vkStatus_t::Ok)
        s = vk_create_shader(vk, *def.frag, &frag);
    if (s == vkStatus_t::Ok)
        s = vk_build_pipeline(vk, def, vert, frag, pipeline);
    if (frag != VK_NULL_HANDLE)
        vk.fn.vkDestroyShaderModule(vk.device, frag, nullptr);
    if (vert != VK_NULL_HANDLE)
        vk.fn.vkDestroyShaderModule(vk.device, vert, nullptr);
    return s;
}

// Builds the bindings, then the picture pipeline, then the world pipeline for the default draw
// state. vk.renderPass must already exist. The first failure is returned at once, and what was
// made up to then stays in vk for vk_destroy_pipelines.
vkStatus_t vk_create_pipelines(vkBackendState_t &vk) {
    if (vkStatus_t s = vk_create_bindings(vk); s != vkStatus_t::Ok)
        return s;

    static const VkVertexInputBindingDescription pictureBinding{ 0, sizeof(vkPictureVertex_t),
                                                                 VK_VERTEX_INPUT_RATE_VERTEX };
    static const VkVertexInputAttributeDescription pictureAttributes[] = {
        // location  binding  format                      offset
        { 0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(vkPictureVertex_t, xy) },
        { 1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(vkPictureVertex_t, st) },
        { 2, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(vkPictureVertex_t, rgba) },
    };
    // Pictures start from the default state and change just blending and depth: they are mixed by
    // their alpha and neither test nor write depth, so they cover one another in drawing order.
    vkDrawState_t pictureState;
    pictureState.blend = true;
    pictureState.srcBlend = VK_BLEND_FACTOR_SRC_ALPHA;
    pictureState.dstBlend = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    pictureState.depthTest = pictureState.depthWrite = false;
    const vkPipelineDef_t picture{ &vk_spirv_picture_vert, &vk_spirv_picture_frag, vk.pictureLayout, &pictureBinding,
                                   pictureAttributes, 3, pictureState };
    if (vkStatus_t s = vk_create_pipeline(vk, picture, &vk.picturePipeline); s != vkStatus_t::Ok)
        return s;
    // The default state goes through the same table as the others, so vk.worldPipeline is a second
    // copy of a handle that vk.worldPipelines owns.
    return vk_world_pipeline(vk, vkDrawState_t{}, &vk.worldPipeline);
}

// Packs a draw state into the number that identifies its pipeline. Each field has its own bits, so
// two states share a key just when they would build the same pipeline. A new field in
// vkDrawState_t that affects the pipeline needs bits here too, or states differing in it would get
// each other's pipeline.
uint32_t vk_draw_state_key(const vkDrawState_t &s) {
    const uint32_t common = uint32_t(s.depthTest) << 12 | uint32_t(s.depthWrite) << 13 | uint32_t(s.cull & 3) << 14 |
                            uint32_t(s.polygonOffset) << 16 | uint32_t(s.wireframe) << 17 |
                            uint32_t(s.alphaTest & 3) << 18 | uint32_t(s.lightmap) << 20 |
                            uint32_t(s.stencil & 3) << 21;
    // Without blending the factors have no effect, so they are left out and such states share one
    // pipeline. Bit 0 stays clear, which keeps these keys apart from the blended ones.
    if (!s.blend)
        return common;
    // Bit 0 says blended, bits 1 to 5 hold the source factor and bits 6 to 10 the destination.
    // Source alpha (6) and one minus source alpha (7) give 1 + 12 + 448 = 461, and a depth test
    // adds 4096 for 4557.
    return 1u | uint32_t(s.srcBlend & 31) << 1 | uint32_t(s.dstBlend & 31) << 6 | common;
}

// Notes a state for later without making its pipeline. The key set keeps out duplicates while the
// vector keeps the order of first use, so the two must be changed together.
void vk_define_pipeline(vkBackendState_t &vk, const vkDrawState_t &state) {
    if (vk.pipelineDefKeys.insert(vk_draw_state_key(state)).second)
        vk.pipelineDefs.push_back(state);
}

// Returns the pipeline for a draw state, making it on first use and from then on finding it in the
// table. The table keeps ownership, so callers must not destroy the handle.
vkStatus_t vk_world_pipeline(vkBackendState_t &vk, const vkDrawState_t &state, VkPipeline *pipeline) {
    const uint32_t key = vk_draw_state_key(state);
    if (auto it = vk.worldPipelines.find(key); it != vk.worldPipelines.end()) {
        *pipeline = it->second;
        return vkStatus_t::Ok;
    }
    // A state first met at a draw is made again by the prewarms after a swapchain rebuild.
    vk_define_pipeline(vk, state);
    static const VkVertexInputBindingDescription worldBinding{ 0, sizeof(vkWorldVertex_t),
                                                               VK_VERTEX_INPUT_RATE_VERTEX };
    static const VkVertexInputAttributeDescription worldAttributes[] = {
        // location  binding  format                      offset
        { 0, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(vkWorldVertex_t, xyz) },
        { 1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(vkWorldVertex_t, st) },
        { 2, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(vkWorldVertex_t, lightmap) },
        { 3, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(vkWorldVertex_t, rgba) },
    };
    const vkPipelineDef_t world{ &vk_spirv_world_vert, &vk_spirv_world_frag, vk.worldLayout, &worldBinding,
                                 worldAttributes, 4, state };
    *pipeline = VK_NULL_HANDLE;
    // After a failure the state stays defined but gets no table entry, so the next request for it
    // tries again.
    if (vkStatus_t s = vk_create_pipeline(vk, world, pipeline); s != vkStatus_t::Ok)
        return s;
    vk.worldPipelines[key] = *pipeline;
    return vkStatus_t::Ok;
}

// A thread that would only wait while the level loads makes the pipelines one at a time, so
// fewer are left for the prewarm before the first frame. A failure is left for the prewarm,
// which makes that state again and says why.
bool vk_make_defined_pipeline(vkBackendState_t &vk) {
    // False means there is nothing to go on with, true that one pipeline was made and another call
    // may find more.
    if (vk.deviceLost || !vk.ready)
        return false;
    // Looping over the vector directly holds up because its states are already defined:
    // vk_define_pipeline finds the key and adds nothing, so the vector does not move under the
    // loop.
    for (const vkDrawState_t &state : vk.pipelineDefs) {
        if (vk.worldPipelines.count(vk_draw_state_key(state)))
            continue;
        VkPipeline pipeline = VK_NULL_HANDLE;
        if (vk_world_pipeline(vk, state, &pipeline) != vkStatus_t::Ok)
            return false;
        vk.pipelinesMadeEarly++;
        return true;
    }
    return false;
}

// Makes each defined pipeline that is still missing, so that draws do not have to, then writes the
// driver's cache to disk. Already made ones are skipped, which makes repeated calls cheap apart
// from the save.
vkStatus_t vk_prewarm_pipelines(vkBackendState_t &vk) {
    // A lost device leaves the table and the file as they are.
    if (vk.deviceLost || !vk.ready)
        return vk.deviceLost ? vkStatus_t::DeviceLost : vkStatus_t::Ok;
    const auto start = std::chrono::steady_clock::now();
    // Those made in the load's waits are the prewarm's work done early, and counted with it.
    uint32_t created = vk.pipelinesMadeEarly;
    // Cleared once taken over, so a later prewarm does not count them again. The time printed
    // below covers this call alone: 10 made early and 3 made here print as 13 pipelines with the
    // time of the 3.
    vk.pipelinesMadeEarly = 0;
    // Indexes, not iterators: a definition made here adds nothing, but the table may grow.
    for (size_t i = 0; i < vk.pipelineDefs.size(); i++) {
        // A copy, since a reference into the vector would dangle if the vector grew.
        const vkDrawState_t state = vk.pipelineDefs[i];
        if (vk.worldPipelines.count(vk_draw_state_key(state)) == 0) {
            VkPipeline pipeline = VK_NULL_HANDLE;
            vkStatus_t s = vk_world_pipeline(vk, state, &pipeline);
            // A plain failure ends the prewarm before the save. A lost device is caught by the
            // check after this block, which also notices a loss when no pipeline had to be made.
            if (s == vkStatus_t::Failed)
                return s;
            if (s == vkStatus_t::Ok)
                created++;
        }
        if (vk.deviceLost)
            return vkStatus_t::DeviceLost;
    }
    if (created > 0) {
        const auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        vk_printf(vk, VKP_ALL, "Prewarmed %u pipelines (%u defs) in %i msec\n", created,
                  uint32_t(vk.pipelineDefs.size()), int(msec.count()));
    }
    vk_save_pipeline_cache(vk);
    return vkStatus_t::Ok;
}

// Releases everything made from the render pass onward, and the pipeline cache with it. Vulkan
// requires that the GPU has finished with these objects. pipelineDefs and its keys are kept, so a
// prewarm after a rebuild makes the same pipelines again; the handles are nulled, so a second call
// finds nothing to destroy.
void vk_destroy_pipelines(vkBackendState_t &vk) {
    if (vk.device == VK_NULL_HANDLE)
        return;
    // Pipelines do not depend on the cache once made, so it can go first. Whatever it gained since
    // the last vk_save_pipeline_cache is lost.
    vk_destroy_pipeline_cache(vk);
    for (auto &[key, pipeline] : vk.worldPipelines)
        vk.fn.vkDestroyPipeline(vk.device, pipeline, nullptr);
    vk.worldPipelines.clear();
    // This handle was one of those in the table and is already destroyed; destroying it here would
    // free it twice.
    vk.worldPipeline = VK_NULL_HANDLE;
    if (vk.picturePipeline != VK_NULL_HANDLE)
        vk.fn.vkDestroyPipeline(vk.device, vk.picturePipeline, nullptr);
    vk.picturePipeline = VK_NULL_HANDLE;
    for (VkPipelineLayout *l : { &vk.worldLayout, &vk.pictureLayout }) {
        if (*l != VK_NULL_HANDLE)
            vk.fn.vkDestroyPipelineLayout(vk.device, *l, nullptr);
        *l = VK_NULL_HANDLE;
    }
    if (vk.sampler != VK_NULL_HANDLE)
        vk.fn.vkDestroySampler(vk.device, vk.sampler, nullptr);
    // Destroying the pool frees every descriptor set allocated from it, so sets still held by
    // images are invalid from here on.
    if (vk.descriptorPool != VK_NULL_HANDLE)
        vk.fn.vkDestroyDescriptorPool(vk.device, vk.descriptorPool, nullptr);
    if (vk.imageLayout != VK_NULL_HANDLE)
        vk.fn.vkDestroyDescriptorSetLayout(vk.device, vk.imageLayout, nullptr);
    if (vk.renderPass != VK_NULL_HANDLE)
        vk.fn.vkDestroyRenderPass(vk.device, vk.renderPass, nullptr);
    vk.sampler = VK_NULL_HANDLE;
    vk.descriptorPool = VK_NULL_HANDLE;
    vk.imageLayout = VK_NULL_HANDLE;
    vk.renderPass = VK_NULL_HANDLE;
}
