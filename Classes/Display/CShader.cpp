/*
 * Takes one GL program from source files to draw-time state. The order is compileStages,
 * linkStages, fetchUniform for the locations, then bindShader before the setters, because
 * glUniform calls write to the program in use. Setters that change a uniform first flush the
 * renderer's gathered quads, so that those are still drawn with the old value. The bound texture
 * is recorded in the renderer, since the binding belongs to the context, while ink and colour
 * values are remembered per shader, as GL keeps uniforms per program.
 */
#include "CShader.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "CRenderer.h"
#include "Log.h"

namespace {

// The local static is built on first use, so a finder can be installed even while other statics
// are still being initialised.
CShader::ResourceFinder& resourceFinder() {
    static CShader::ResourceFinder finder;
    return finder;
}

std::string defaultFind(const std::string& name, const std::string& type) {
    std::string path = std::string(GVD_RESOURCES_DIR) + "/" + name + "." + type;
    std::ifstream probe(path);
    return probe.good() ? path : std::string();
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length, so 1 means an empty log and 0 means no log.
    if (length <= 1) return {};
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}

}  // namespace

void CShader::setResourceFinder(ResourceFinder finder) { resourceFinder() = std::move(finder); }

std::string CShader::findResource(const std::string& name, const std::string& type) {
    if (resourceFinder()) return resourceFinder()(name, type);
    return defaultFind(name, type);
}

// The GL context that owns these objects must be current. A shader still attached is only marked
// by glDeleteShader and goes away with its program.
CShader::~CShader() {
    if (vertexProgram != 0) glDeleteShader(vertexProgram);
    if (fragmentProgram != 0) glDeleteShader(fragmentProgram);
    if (program != 0) glDeleteProgram(program);
}

void CShader::initWithRenderer(CRenderer* renderer) {
    render = renderer;
    // -1 stands for nothing sent yet, so the first value of 0 or more differs from the cache and
    // reaches GL.
    currentEffect = currentTexture = -1;
    currentParam = currentR = currentG = currentB = -1.0f;
}

// A false return leaves the objects made so far in the fields, where the destructor frees them. A
// path that is found but cannot be read makes compileShader throw instead.
bool CShader::compileStages(const std::string& name, bool useTexCoord, bool useColors) {
    sname = name;
    program = glCreateProgram();
    usesTexCoord = useTexCoord;
    usesColor = useColors;
    std::string vsh = findResource(name, "vsh");
    if (vsh.empty() || !compileShader(&vertexProgram, vsh, GL_VERTEX_SHADER)) {
        platform::logLine("Failed to compile vertex shader");
        return false;
    }
    std::string fsh = findResource(name, "fsh");
    if (fsh.empty() || !compileShader(&fragmentProgram, fsh, GL_FRAGMENT_SHADER)) {
        platform::logLine("Failed to compile fragment shader");
        return false;
    }
    glAttachShader(program, vertexProgram);
    glAttachShader(program, fragmentProgram);
    // Attribute locations take effect at the next link, so they must be set before linkStages.
    // They tie the shader's names to the ATTRIB_ slots used by the pointer setters and bindShader.
    glBindAttribLocation(program, ATTRIB_VERTEX, "position");
    if (useTexCoord) {
        glBindAttribLocation(program, ATTRIB_TEXCOORD, "texCoord");
        glActiveTexture(GL_TEXTURE0);
    }
    if (useColors) glBindAttribLocation(program, ATTRIB_COLOR, "color");
    return true;
}

bool CShader::linkStages() {
    if (!linkProgram(program)) {
        platform::logFormat("Failed to link program: %i", static_cast<long long>(program));
        glDeleteShader(vertexProgram);
        glDeleteShader(fragmentProgram);
        glDeleteProgram(program);
        // Zeroed so that the destructor does not delete the same names a second time.
        vertexProgram = fragmentProgram = program = 0;
        return false;
    }
    return true;
}

// Needs a linked program. A uniform the program does not use gives -1, which glUniform calls
// silently ignore.
void CShader::fetchUniform(const char* name, int32_t slot) {
    if (slot >= 0 && slot < NUM_UNIFORMS) uniforms[slot] = glGetUniformLocation(program, name);
}

void CShader::setTexture(ITexture* texture) {
    int32_t id = texture->getTextureID();
    // When the renderer already has this texture bound, nothing is sent and the gathered quads can
    // go on growing.
    if (id != render->currentTextureID) {
        render->flushDraws();
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
        if (id != currentTexture) {
            // A sampler uniform holds a texture unit, not a texture name, hence 0 for GL_TEXTURE0.
            glUniform1i(uniforms[UNIFORM_TEXTURE], 0);
            currentTexture = id;
        }
    }
    render->currentTextureID = id;
}

// With no array buffer bound, GL keeps just the pointer and reads the floats at the draw call, so
// the array must stay alive and unchanged until then. The same holds for setTexCoords and
// setColors.
void CShader::setVertices(const float* points) {
    glVertexAttribPointer(ATTRIB_VERTEX, 2, GL_FLOAT, GL_FALSE, 0, points);
}

void CShader::setTexCoords(const float* coords) {
    glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, coords);
}

// The bytes are normalised: 255 reaches the shader as 1.0 and 0 as 0.0.
void CShader::setColors(const uint8_t* colors) {
    glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
}

void CShader::setRGBCoeff(float red, float green, float blue) {
    if (red != currentR || green != currentG || blue != currentB) {
        render->flushDraws();
        glUniform3f(uniforms[UNIFORM_RGBCOEFF], red, green, blue);
        currentR = red, currentG = green, currentB = blue;
    }
}

void CShader::setEllipseCenterX(int32_t cx, int32_t cy, int32_t radiusA, int32_t radiusB) {
    render->flushDraws();
    glUniform2f(uniforms[UNIFORM_CENTERPOS], static_cast<float>(cx), static_cast<float>(cy));
    // Squared in 64 bits because a radius of 50000 gives 2500000000, which is beyond int32_t.
    int64_t a2 = static_cast<int64_t>(radiusA) * radiusA, b2 = static_cast<int64_t>(radiusB) * radiusB;
    glUniform2f(uniforms[UNIFORM_RADIUS], static_cast<float>(a2), static_cast<float>(b2));
}

// Enabled arrays belong to the context, not to the program. Unused ones are switched off so that a
// draw does not read through a pointer left by another shader.
void CShader::bindShader() {
    glUseProgram(program);
    glEnableVertexAttribArray(ATTRIB_VERTEX);
    if (usesTexCoord)
        glEnableVertexAttribArray(ATTRIB_TEXCOORD);
    else
        glDisableVertexAttribArray(ATTRIB_TEXCOORD);
    if (usesColor)
        glEnableVertexAttribArray(ATTRIB_COLOR);
    else
        glDisableVertexAttribArray(ATTRIB_COLOR);
}

void CShader::setInkEffect(int32_t effect, float alpha) {
    switch (effect) {
        case BOP_COPY:
            render->setBlendEquation(GL_FUNC_ADD);
            render->setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            return;
        case BOP_ADD:
            render->setBlendEquation(GL_FUNC_ADD);
            render->setBlendFunction(GL_SRC_ALPHA, GL_ONE);
            break;
        case BOP_SUB:
            // Colour becomes target minus source times alpha: 0.8 with a source of 0.5 at alpha
            // 0.5 gives 0.55. Alpha is added instead, so subtracting does not lower the target's
            // alpha.
            render->setBlendEquationSeperate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
            render->setBlendFunction(GL_SRC_ALPHA, GL_ONE);
            break;
        default:
            render->setBlendEquation(GL_FUNC_ADD);
            render->setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
    setInkUniforms(effect, alpha);
}

// Effect and parameter are cached apart, so a fade that changes just the alpha sends one uniform.
void CShader::setInkUniforms(int32_t effect, float alpha) {
    if (effect != currentEffect) {
        render->flushDraws();
        glUniform1i(uniforms[UNIFORM_INKEFFECT], effect);
        currentEffect = effect;
    }
    if (alpha != currentParam) {
        render->flushDraws();
        glUniform1f(uniforms[UNIFORM_INKPARAM], alpha);
        currentParam = alpha;
    }
}

// Not cached: each call flushes and sends. The 16 floats are column by column, since ES 2 accepts
// no transposing.
void CShader::setProjectionMatrix(const float* matrix) {
    render->flushDraws();
    glUniformMatrix4fv(uniforms[UNIFORM_PROJECTIONMATRIX], 1, GL_FALSE, matrix);
}

bool CShader::compileShader(uint32_t* shader, const std::string& file, uint32_t type) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // Streaming zero characters sets the fail bit, so an empty file throws just like a missing
    // one. No shader object exists yet at this point.
    if (!in || !(text << in.rdbuf())) throw std::runtime_error("Failed to load shader resource");
    std::string source = text.str();
    const char* src = source.c_str();
    *shader = glCreateShader(type);
    glShaderSource(*shader, 1, &src, nullptr);
    glCompileShader(*shader);
    // The log is read before the status because a successful compile can carry warnings too.
    std::string log = infoLog(*shader, false);
    if (!log.empty()) platform::logFormat("Shader compile log:\n%@", log);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        glDeleteShader(*shader);
        *shader = 0;
        platform::logLine("Unable to compile shader");
        return false;
    }
    return true;
}

bool CShader::linkProgram(uint32_t prog) {
    glLinkProgram(prog);
    GLint status = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &status);
    return status != 0;
}

// Validation tests the program against the GL state of the moment, so the result is meaningful
// only with the state of a real draw set up.
bool CShader::validateProgram(uint32_t prog) {
    glValidateProgram(prog);
    std::string log = infoLog(prog, true);
    if (!log.empty()) platform::logFormat("Program validate log:\n%@", log);
    GLint status = 0;
    glGetProgramiv(prog, GL_VALIDATE_STATUS, &status);
    return status != 0;
}

int32_t CShader::getUniformLocation(const char* name) { return glGetUniformLocation(program, name); }

std::string CShader::description() const { return "CShader " + sname; }
