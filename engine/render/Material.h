#pragma once
// Materials: a shader by name, named colours with alpha and a main texture.
// Plain shared data: renderers hold std::shared_ptr<Material>; changing a shared
// material changes every renderer that uses it.
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include <map>
#include <memory>
#include <string>

namespace eng {

/// A shader as the game names it.  The back end draws each known name its own way.
struct Shader {
    std::string name;
    bool transparent = false; ///< alpha-blended, drawn after opaque ones, back to front
    bool lit = true;          ///< takes the scene's light

    /// The shader with this name: "Diffuse" (opaque, lit), "Transparent/Diffuse"
    /// (alpha-blended, lit), "Unlit/Color", "Unlit/Texture", "Unlit/Transparent",
    /// "Particles/Alpha Blended" (unlit, blended, tinted by "_TintColor").
    /// Null, with one log line, for any other name.
    static const Shader* Find(const std::string& name);
};

class Material {
public:
    /// A material with the named shader ("Diffuse" when the name is unknown).
    explicit Material(const std::string& shaderName = "Diffuse", std::string name = {});
    /// A copy with its own colours (a renderer's own instance).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    std::string name;

    const Shader* shader() const { return shader_; }
    /// Switches the shader; an unknown name keeps the current one.
    void SetShader(const Shader* s) { if (s) shader_ = s; }
    void SetShader(const std::string& shaderName) { SetShader(Shader::Find(shaderName)); }

    /// The main colour "_Color" (white by default).
    Vec4 color() const { return GetColor("_Color"); }
    void SetColor(const Vec4& c) { SetColor("_Color", c); }
    /// A named colour ("_Color", "_TintColor"...), RGBA in 0..1; white when unset.
    Vec4 GetColor(const std::string& prop) const;
    void SetColor(const std::string& prop, const Vec4& c) { colors_[prop] = c; }
    bool HasColor(const std::string& prop) const { return colors_.count(prop) != 0; }
    const std::map<std::string, Vec4>& colors() const { return colors_; }

    /// The main texture ("_MainTex"), or null.
    const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); }

private:
    const Shader* shader_ = nullptr;
    std::map<std::string, Vec4> colors_;
    std::shared_ptr<Texture> mainTexture_;
};

} // namespace eng
