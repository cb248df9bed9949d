attribute vec4 position;
attribute vec2 texCoord;
uniform mat4 projectionMatrix;
varying vec2 vTexCoord;
varying vec2 vPosition;

void main()
{
    vTexCoord = texCoord;
    vPosition = position.xy;
    gl_Position = projectionMatrix * position;
}
