#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform int inkEffect;
uniform float inkParam;
uniform vec3 rgbCoeff;

// Bitwise operations on 0..255 channel values, one bit at a time (the language has no bit operators).
// op 3 exclusive or, 4 and, 5 or.
float bitOp(float a, float b, int op)
{
    float result = 0.0;
    float bit = 1.0;
    a = floor(a + 0.5);
    b = floor(b + 0.5);
    for (int i = 0; i < 8; i++) {
        float ba = mod(a, 2.0);
        float bb = mod(b, 2.0);
        float r;
        if (op == 3) r = abs(ba - bb);
        else if (op == 4) r = ba * bb;
        else r = max(ba, bb);
        result += r * bit;
        a = floor(a / 2.0);
        b = floor(b / 2.0);
        bit *= 2.0;
    }
    return result;
}

// Colour multipliers, alpha and effect: 2 invert, 3 exclusive or, 4 and, 5 or with the colour
// multipliers taken as the other operand, 10 monochrome; every other effect is done by the blend state.
vec4 applyInk(vec4 c)
{
    vec3 rgb;
    if (inkEffect == 2) {
        rgb = (vec3(1.0) - c.rgb) * rgbCoeff;
    } else if (inkEffect == 3 || inkEffect == 4 || inkEffect == 5) {
        vec3 a = c.rgb * 255.0;
        vec3 b = rgbCoeff * 255.0;
        rgb = vec3(bitOp(a.r, b.r, inkEffect), bitOp(a.g, b.g, inkEffect), bitOp(a.b, b.b, inkEffect)) / 255.0;
    } else if (inkEffect == 10) {
        float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        rgb = vec3(grey) * rgbCoeff;
    } else {
        rgb = c.rgb * rgbCoeff;
    }
    return vec4(rgb, c.a * inkParam);
}

uniform sampler2D texture;
varying vec2 vTexCoord;

void main()
{
    gl_FragColor = applyInk(texture2D(texture, vTexCoord));
}
