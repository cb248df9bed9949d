attribute vec4 position;
attribute vec4 color;
uniform mat4 projectionMatrix;
varying vec4 vColor;
varying vec2 vPosition;

void main()
{
    vColor = color;
    vPosition = position.xy;
    gl_Position = projectionMatrix * position;
}
