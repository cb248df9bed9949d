// One OpenGL ES 2 program of the ES 2 back end, with the caches of its uniforms.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CRenderer;
class ITexture;

enum : int32_t {
    UNIFORM_TEXTURE = 0,
    UNIFORM_PROJECTIONMATRIX = 1,
    UNIFORM_INKEFFECT = 2,
    UNIFORM_INKPARAM = 3,
    UNIFORM_CENTERPOS = 4,
    UNIFORM_RADIUS = 5,
    UNIFORM_RGBCOEFF = 6,
    NUM_UNIFORMS = 7,
};

enum : uint32_t { ATTRIB_VERTEX = 0, ATTRIB_COLOR = 1, ATTRIB_TEXCOORD = 2 };

class CShader {
public:
    // Answers the path of the bundle resource of a name and type ("vsh", "fsh"); empty when none.
    using ResourceFinder = std::function<std::string(const std::string& name, const std::string& type)>;
    // Replaces the lookup (by default the engine's Resources folder); an empty function restores it.
    static void setResourceFinder(ResourceFinder finder);
    static std::string findResource(const std::string& name, const std::string& type);

    uint32_t program = 0, fragmentProgram = 0, vertexProgram = 0;
    int32_t uniforms[NUM_UNIFORMS] = {};
    bool usesTexCoord = false, usesColor = false;
    CRenderer* render = nullptr;
    int32_t currentEffect = -1;
    float currentParam = -1.0f;
    int32_t currentTexture = -1;
    float currentR = -1.0f, currentG = -1.0f, currentB = -1.0f;
    std::string sname;

    explicit CShader(CRenderer* renderer) { initWithRenderer(renderer); }
    ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    void initWithRenderer(CRenderer* renderer);
    // Makes the program and compiles its two stages, then links them; each step answers false, with
    // the failure logged, when it fails, and a failed link leaves no program (0).
    bool compileStages(const std::string& name, bool useTexCoord, bool useColors);
    bool linkStages();
    void fetchUniform(const char* name, int32_t slot);
    void setTexture(ITexture* texture);
    void setVertices(const float* points);
    void setTexCoords(const float* coords);
    void setColors(const uint8_t* colors);
    void setRGBCoeff(float red, float green, float blue);
    void setEllipseCenterX(int32_t cx, int32_t cy, int32_t radiusA, int32_t radiusB);
    void bindShader();
    void setInkEffect(int32_t effect, float alpha);
    void setInkUniforms(int32_t effect, float alpha);
    void setProjectionMatrix(const float* matrix);
    // Throws "Failed to load shader resource" when the file cannot be read.
    bool compileShader(uint32_t* shader, const std::string& file, uint32_t type);
    bool linkProgram(uint32_t prog);
    bool validateProgram(uint32_t prog);
    int32_t getUniformLocation(const char* name);
    std::string description() const;
};
