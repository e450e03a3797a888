// What the renderer draws: cameras, lights, mesh renderers, image effects, water and the
// scene's environment (ambient light and fog). These are data; the engine's renderer reads them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/object.h"

namespace gloam {

// Triangle geometry on the CPU: built-in shapes ("box", "plane", "quad", "cylinder", "sphere",
// "capsule") or a glTF file by name. Physics reads it for mesh colliders.
class Mesh : public Asset {
  public:
    static constexpr const char* kAssetName = "Mesh";
    static constexpr AssetKind kKind = AssetKind::Mesh;
    explicit Mesh(std::string name) : Asset(std::move(name)) {}
    AssetKind kind() const override { return kKind; }
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<unsigned> indices;
    Vector3 boundsMin, boundsMax;
};
using MeshRef = std::shared_ptr<const Mesh>;

struct Material {
    Color color{1, 1, 1, 1};
    std::string texture;  // a procedural texture ("plaster", "wood", "concrete", "tiles", "metal", "paper",
                          // "dirt") or a PNG under assets/textures by name; empty: plain colour
    Color emission{0, 0, 0, 1};
    Vector2 tiling{1, 1};
    float smoothness = 0.2f;
    bool transparent = false;
    bool unlit = false;
    static void reflect(Fields<Material>& f) {
        f.field("color", &Material::color);
        f.field("texture", &Material::texture);
        f.field("emission", &Material::emission);
        f.field("tiling", &Material::tiling);
        f.field("smoothness", &Material::smoothness);
        f.field("transparent", &Material::transparent);
        f.field("unlit", &Material::unlit);
    }
};

class MeshRenderer : public Behaviour {
    GLOAM_COMPONENT(MeshRenderer)
    MeshRef mesh;
    Material material;
    bool castShadows = true;
    static void reflect(Fields<MeshRenderer>& f) {
        f.field("mesh", &MeshRenderer::mesh);
        f.field("material", &MeshRenderer::material);
        f.field("castShadows", &MeshRenderer::castShadows);
    }
};

class Camera : public Behaviour {
    GLOAM_COMPONENT(Camera)
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.05f;
    float farClipPlane = 1000.0f;
    float depth = 0;  // cameras draw in rising depth
    Color backgroundColor{0, 0, 0, 1};
    Rect viewport{0, 0, 1, 1};  // normalised
    static void reflect(Fields<Camera>& f) {
        f.field("fieldOfView", &Camera::fieldOfView);
        f.field("nearClipPlane", &Camera::nearClipPlane);
        f.field("farClipPlane", &Camera::farClipPlane);
        f.field("depth", &Camera::depth);
        f.field("backgroundColor", &Camera::backgroundColor);
    }
};

enum class LightType { Point = 0, Spot = 1, Directional = 2 };

class Light : public Behaviour {
    GLOAM_COMPONENT(Light)
    LightType type = LightType::Point;
    Color color{1, 0.85f, 0.6f, 1};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool shadows = false;  // the camera's own light casts a shadow map
    static void reflect(Fields<Light>& f) {
        f.field("lightType", &Light::type);  // "type" names the component in scene files
        f.field("color", &Light::color);
        f.field("intensity", &Light::intensity);
        f.field("range", &Light::range);
        f.field("spotAngle", &Light::spotAngle);
        f.field("shadows", &Light::shadows);
    }
};

// Ambient light and exponential fog of the scene; one per scene.
class Environment : public Component {
    GLOAM_COMPONENT(Environment)
    Color ambient{0.02f, 0.02f, 0.03f, 1};
    Color fogColor{0.01f, 0.01f, 0.015f, 1};
    float fogDensity = 0.08f;
    static void reflect(Fields<Environment>& f) {
        f.field("ambient", &Environment::ambient);
        f.field("fogColor", &Environment::fogColor);
        f.field("fogDensity", &Environment::fogDensity);
    }
};

// Image effects on a camera; each is switched by its enabled flag.
class ImageEffect : public Behaviour {
  public:
    float intensity = 1.0f;
};

#define GLOAM_IMAGE_EFFECT(Type)                                                         \
    class Type : public ImageEffect {                                                    \
        GLOAM_COMPONENT(Type)                                                            \
        static void reflect(Fields<Type>& f) { f.field("intensity", &Type::intensity); } \
    };

GLOAM_IMAGE_EFFECT(Antialiasing)  // FXAA
GLOAM_IMAGE_EFFECT(Bloom)
GLOAM_IMAGE_EFFECT(BloomAndFlares)
GLOAM_IMAGE_EFFECT(ColorCorrectionCurves)
GLOAM_IMAGE_EFFECT(ColorCorrectionLookup)
GLOAM_IMAGE_EFFECT(ColorCorrectionRamp)
GLOAM_IMAGE_EFFECT(GlobalFog)  // depth and height based
GLOAM_IMAGE_EFFECT(CameraMotionBlur)
GLOAM_IMAGE_EFFECT(SunShafts)
GLOAM_IMAGE_EFFECT(Fisheye)
GLOAM_IMAGE_EFFECT(VignetteAndChromaticAberration)
GLOAM_IMAGE_EFFECT(NightVision)  // the handheld camera's light
#undef GLOAM_IMAGE_EFFECT

// A water surface with quality levels high (2), medium (1) and low (0).
class Water : public Behaviour {
    GLOAM_COMPONENT(Water)
    enum Quality { Low = 0, Medium = 1, High = 2 };
    int quality = High;
    Vector2 size{10, 10};
    Color color{0.05f, 0.08f, 0.07f, 0.85f};
    void setQuality(int q) { quality = q < Low ? Low : (q > High ? High : q); }
    static void reflect(Fields<Water>& f) {
        f.field("quality", &Water::quality);
        f.field("size", &Water::size);
        f.field("color", &Water::color);
    }
};

}  // namespace gloam
