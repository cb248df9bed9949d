attribute vec4 position;
attribute vec2 texCoord;
uniform mat4 projectionMatrix;
varying vec2 vTexCoord;

void main()
{
    vTexCoord = texCoord;
    gl_Position = projectionMatrix * position;
}
